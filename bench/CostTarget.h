#pragma once

// A cost a benchmark run is held to: the figure of `measured` divided by that of `base` must not exceed
// `limit`.
struct CostTarget
{
    const char* description;
    const char* measured;
    const char* base;
    double limit;
};
