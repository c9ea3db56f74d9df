# `cpack -G DEB` in the build folder makes morlint_<version>_<arch>.deb from the
# install rules. scripts/package.sh does it from a Release build.
set(MORLINT_PACKAGE_MAINTAINER "The Morlint developers <morlint@example.org>"
    CACHE STRING "Maintainer field of the .deb")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morlint)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Morlint developers")
set(CPACK_PACKAGE_CONTACT ${MORLINT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "join overlapping MPEG-2 program-stream files")
set(CPACK_PACKAGE_DESCRIPTION
    "Morlint joins several MPEG-2 program-stream files into one without decoding
or re-encoding anything. It is made for a film spread over several discs
whose parts overlap at their ends: it reads the time codes of the GOP
headers, finds each seam, drops the overlap and writes one file as a byte
concatenation of ranges of the parts.

The package holds the window (in German), which logs every step and shows
the progress of the copy, and the command-line tool morlint-cli.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the libraries; it cannot see what Qt loads at run time:
# the platform plugins (the window does not start without them) and the
# translations of Qt's own dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)
