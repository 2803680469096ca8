#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace testing_support
{
// The test runner starts one process per test, several at once, all with the same HOME; the plug-ins write
// their settings and look for user presets there. Each process gets a folder of its own inside it, so that
// tests running side by side never see each other's files. The folder goes when the process ends normally.
class OwnHome
{
public:
    OwnHome()
    {
        const char* shared = std::getenv ("HOME");
        if (shared == nullptr)
            return;

        std::string own = std::string (shared) + "/run-XXXXXX";
        if (mkdtemp (own.data()) == nullptr)
            return;
        setenv ("HOME", own.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (own + "/.config").c_str(), 1);
        folder = own;
    }

    ~OwnHome()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all (folder, ignored);
    }

    OwnHome (const OwnHome&) = delete;
    OwnHome& operator= (const OwnHome&) = delete;

private:
    std::string folder;
};
} // namespace testing_support
