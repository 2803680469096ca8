# What a Debian package of Tovrin 2 holds, as install rules, and how CPack turns them into the package
# (scripts/package.sh builds the targets and runs CPack). Every file comes from a target or a folder of the
# build, so the package follows the build without a list of files to keep up to date.

include(GNUInstallDirs)

set(TOVRIN_PACKAGE_NAME tovrin2)
set(TOVRIN_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(TOVRIN_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(TOVRIN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${TOVRIN_PACKAGE_NAME})

# The changelog's newest entry names the version it describes; a version raised in project() without an
# entry of its own would ship a package whose changelog is a version behind.
file(STRINGS ${TOVRIN_PACKAGING_DIR}/changelog changelogHead LIMIT_COUNT 1)
if(NOT changelogHead MATCHES "^${TOVRIN_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog starts with \"${changelogHead}\"; add an entry for "
                        "${PROJECT_VERSION}, the version project() sets")
endif()

# Manual pages carry the version; they and the changelog go into the package compressed, without a time
# stamp, as Debian's policy asks.
configure_file(${TOVRIN_PACKAGING_DIR}/tovrin2.1.in ${TOVRIN_PACKAGING_OUT}/tovrin2.1 @ONLY)
configure_file(${TOVRIN_PACKAGING_DIR}/tovrin2-render.1.in ${TOVRIN_PACKAGING_OUT}/tovrin2-render.1 @ONLY)
set(compressedPackagingFiles)
foreach(source IN ITEMS ${TOVRIN_PACKAGING_OUT}/tovrin2.1 ${TOVRIN_PACKAGING_OUT}/tovrin2-render.1
                        ${TOVRIN_PACKAGING_DIR}/changelog)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${TOVRIN_PACKAGING_OUT}/${name}.gz
        COMMAND gzip -9 -n -c ${source} > ${TOVRIN_PACKAGING_OUT}/${name}.gz
        DEPENDS ${source}
        VERBATIM)
    list(APPEND compressedPackagingFiles ${TOVRIN_PACKAGING_OUT}/${name}.gz)
endforeach()
add_custom_target(tovrin2_packaging_files ALL DEPENDS ${compressedPackagingFiles})

# The plug-ins go where every Linux host scans (/usr/lib/vst3, /usr/lib/lv2: never a multiarch folder):
# the VST3 and LV2 bundles whole, their binaries through install(TARGETS) so that packaging strips them.
foreach(format IN ITEMS VST3 LV2)
    set(target Tovrin2_${format})
    set(bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:${target},JUCE_PLUGIN_ARTEFACT_FILE>>")
    string(TOLOWER ${format} folder)
    set(bundleDestination "lib/${folder}/$<TARGET_PROPERTY:Tovrin2,JUCE_PRODUCT_NAME>.${folder}")
    install(DIRECTORY "${bundle}/" DESTINATION "${bundleDestination}" PATTERN "*.so" EXCLUDE)
    if(format STREQUAL "VST3")
        set(binaryDestination "${bundleDestination}/Contents/${JUCE_TARGET_ARCHITECTURE}-linux")
    else()
        set(binaryDestination "${bundleDestination}")
    endif()
    install(TARGETS ${target} LIBRARY DESTINATION "${binaryDestination}")
endforeach()

# The Standalone as a program on the path, with a menu entry and its icon in the theme's sizes.
install(PROGRAMS $<TARGET_FILE:Tovrin2_Standalone> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME tovrin2)
# install(PROGRAMS) never strips, and a renamed program cannot go through install(TARGETS).
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tovrin2\"
                    RESULT_VARIABLE stripped)
    if(NOT stripped EQUAL 0)
        message(FATAL_ERROR \"cannot strip tovrin2\")
    endif()
endif()")
install(FILES ${TOVRIN_PACKAGING_DIR}/tovrin2.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${TOVRIN_PACKAGING_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

install(TARGETS tovrin2-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TOVRIN_PACKAGING_OUT}/tovrin2.1.gz ${TOVRIN_PACKAGING_OUT}/tovrin2-render.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The manual with its pictures, the licences and the changelog.
install(FILES ${CMAKE_SOURCE_DIR}/docs/manual.md ${TOVRIN_PACKAGING_DIR}/copyright
              ${TOVRIN_PACKAGING_OUT}/changelog.gz
        DESTINATION ${TOVRIN_DOC_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/images DESTINATION ${TOVRIN_DOC_DIR})

# `cmake --install` and CPack take what scripts/package.sh built; they do not build the tests and the
# benchmarks first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TOVRIN_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varkel Audio")
set(CPACK_PACKAGE_CONTACT "Varkel Audio <tovrin2@varkelaudio.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "envelope effect: filter, gain and mix played in time with the host")
# The long description below the summary; CPack indents it and marks its empty line as Debian wants.
set(CPACK_PACKAGE_DESCRIPTION "Tovrin 2 plays one drawn cycle of an envelope (up to 100 points joined by
straight or curved segments) in time with the host, from a 1/32 triplet to
32 bars or in free time, and moves a state-variable filter's cutoff and
resonance, the output gain and the wet/dry mix with it. MIDI notes can
restart the envelope, the envelope can be sent out as MIDI CC, and a
sidechain can replace the input.

This package holds the VST3 and LV2 plug-ins, a standalone program
(tovrin2), the command-line renderer tovrin2-render and the manual.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://varkelaudio.com")
# The run-time libraries are worked out from the binaries by dpkg-shlibdeps. The window's X11 libraries are
# not among them: JUCE opens them at run time (juce_linux_X11_Symbols.h), so they are named here; JACK is
# opened the same way and is optional (the Standalone plays through ALSA without it).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# lintian finds no error and no warning in the package, so it carries no overrides. What it notes at its
# informational level is left as it is: the binaries are built with the project's own flags (no
# _FORTIFY_SOURCE, no -z now), and the compiler's .comment section stays in them.
include(CPack)
