# `cpack -G DEB` in the build folder makes one .deb per component, each named
# <package>_<version>_<arch>.deb: morlint-cli (the tool, no Qt) and morlint
# (the window). Either installs alone. scripts/package.sh does it from a
# Release build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morlint)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Morlint developers")
set(CPACK_PACKAGE_CONTACT ${MORLINT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_HOMEPAGE_URL ${MORLINT_HOMEPAGE})

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(MORLINT_BUILD_GUI)
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The first line of each description is its summary.
set(what "Morlint joins the parts of one MPEG recording into one file without
decoding or re-encoding anything: program streams and DVD title files,
transport streams from receivers and camcorders, parts that overlap at
their ends or follow on. It finds the order, proves each seam byte for
byte, drops the overlap, refuses a real gap with its size and writes the
result as byte ranges of the parts.")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME morlint-cli)
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "join overlapping MPEG-2 program-stream files (command-line tool)
${what}

This package holds the command-line tool morlint-cli, which surveys parts,
finds time codes and joins, for scripts and machines without a graphical
session. It needs no Qt.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME morlint)
set(CPACK_DEBIAN_WINDOW_DESCRIPTION
    "join overlapping MPEG-2 program-stream files in a window
${what}

This package holds the window (in German or English, as the locale asks),
which logs every step and shows the progress of the copy. The same joins
from the command line are in the package morlint-cli.")
# dpkg-shlibdeps finds the libraries; it cannot see what Qt loads at run time:
# the platform plugins, without which the window does not start. Qt's
# translations of its own dialogs are welcome, not needed.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SUGGESTS morlint-cli)

include(CPack)
