# What `cmake --install` puts where, and the Debian package `cpack -G DEB`
# makes of it. The language files go to share/vantrel, where vantrel looks
# for them when they are not beside the program.
include(GNUInstallDirs)

install(TARGETS pellam vantrel bmcsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/pellam.1 man/vantrel.1 man/bmcsim.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES completions/pellam completions/vantrel completions/bmcsim
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The Ansible collection where ansible-core looks by default
# (/usr/share/ansible/collections when installed under /usr).
install(DIRECTORY ansible_collections/pellam/bmc/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/ansible/collections/ansible_collections/pellam/bmc
        PATTERN "tests/output" EXCLUDE PATTERN "__pycache__" EXCLUDE PATTERN ".gitignore" EXCLUDE)

set(CPACK_PACKAGE_NAME pellam)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "pellam maintainers <pellam@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "program and view a server board's BMC: FRU, SDR, mini-BMC tables and the SEL")
set(CPACK_PACKAGE_DESCRIPTION
    "pellam programs FRU inventory devices, the SDR repository, mini-BMC tables and PEF
settings of a board's management controller from text packages, and displays
what is stored. vantrel views, saves and clears the System Event Log. bmcsim
makes the machine files of the simulated board both work on by default.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The build keeps its debug information; the package does not.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/pellam")
include(CPack)
