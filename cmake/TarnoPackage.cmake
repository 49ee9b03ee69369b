# Installation beyond the runner's own files, and the Debian package.
install(TARGETS App LIBRARY DESTINATION ${TARNO_INSTALL_PRIVATE_LIBDIR} NAMELINK_SKIP)

# Development tools for the one-machine demo: `cmake --install BUILD --component demo`.
install(TARGETS tarno-dev-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT demo EXCLUDE_FROM_ALL)
install(TARGETS tailscale_bridge LIBRARY DESTINATION ${TARNO_INSTALL_PRIVATE_LIBDIR}
        COMPONENT demo EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarno)
set(CPACK_PACKAGE_VENDOR "The Tarno developers")
set(CPACK_PACKAGE_CONTACT ${TARNO_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "memo journal filed under calendar days")
set(CPACK_PACKAGE_DESCRIPTION
  "Tarno keeps short memos filed under calendar days, with attached images,
videos, audio, PDFs and other files. Days are browsed as cards or a 24-hour
timeline, sensitive text is encrypted under a password, and the user's own
devices synchronise directly with each other. In English and Korean.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TARNO_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by Qt at run time, so the linked libraries do not name them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, qt6-image-formats-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-noto-cjk | fonts-nanum")
include(CPack)
