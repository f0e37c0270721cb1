# The Debian packages of a build: `cpack -G DEB` in the build folder (scripts/package) makes
# rallyvane_<version>_<arch>.deb and rallyvane-levelserver_<version>_<arch>.deb from the
# "game" and "levelserver" components. Their dependencies are read off the programs'
# shared libraries by dpkg-shlibdeps, so each names what that build links and nothing more.
set(rv_doc_root ${CMAKE_INSTALL_DATADIR}/doc)
# Debian wants a copyright file and a changelog, compressed to the last byte, beside each
# package's documentation; gzip -n keeps the file the same from one build to the next.
set(rv_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog OUTPUT_FILE ${rv_changelog})
set(rv_components "")
if(TARGET rallyvane)
  list(APPEND rv_components game)
  install(FILES debian/copyright ${rv_changelog} DESTINATION ${rv_doc_root}/rallyvane COMPONENT game)
endif()
if(TARGET rallyvane-levelserver)
  list(APPEND rv_components levelserver)
  install(FILES debian/copyright ${rv_changelog} DESTINATION ${rv_doc_root}/rallyvane-levelserver
          COMPONENT levelserver)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rallyvane)
set(CPACK_PACKAGE_VERSION 1.0)
set(CPACK_PACKAGE_VENDOR "Rallyvane developers")
set(CPACK_PACKAGE_CONTACT "Rallyvane maintainers <maintainers@rallyvane.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${rv_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://rallyvane.invalid/")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME rallyvane)
# The game's package holds one program beside some 500 resource files. CPack's own library
# check first asks `file` about every file of a package, one process each, which was most of
# the time a package build took; so the game's Depends are read off its one program here,
# when cpack runs, by the same dpkg-shlibdeps.
if(TARGET rallyvane)
  set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS OFF)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/CPackGameDepends.cmake CONTENT "\
if(CPACK_GENERATOR STREQUAL \"DEB\")
  set(rv_dir \"${CMAKE_BINARY_DIR}/CPackGameDepends\")
  file(MAKE_DIRECTORY \"\${rv_dir}/debian\")
  file(WRITE \"\${rv_dir}/debian/control\" \"Source: rallyvane\\n\\nPackage: rallyvane\\nArchitecture: any\\n\")
  execute_process(COMMAND dpkg-shlibdeps -O \"$<TARGET_FILE:rallyvane>\" WORKING_DIRECTORY \"\${rv_dir}\"
                  OUTPUT_VARIABLE rv_out ERROR_VARIABLE rv_err RESULT_VARIABLE rv_rc)
  if(NOT rv_rc EQUAL 0 OR NOT rv_out MATCHES \"shlibs:Depends=([^\\n]*)\")
    message(FATAL_ERROR \"dpkg-shlibdeps could not read the game's libraries: \${rv_err}\")
  endif()
  set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS \"\${CMAKE_MATCH_1}\")
endif()
")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackGameDepends.cmake)
endif()
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_COMPONENT_GAME_DESCRIPTION "trial motorbike game with physics and a level editor
Ride a trial bike and its rider through side-on levels: balance over rocks,
barrels and see-saws, lean to land your jumps and reach the finish before the
clock runs out. Stars unlock harder levels; ghosts of your best rides race
beside you. A level editor builds, test-rides and shares levels through a level
server by a four-character code.")

set(CPACK_DEBIAN_LEVELSERVER_PACKAGE_NAME rallyvane-levelserver)
set(CPACK_DEBIAN_LEVELSERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_LEVELSERVER_DESCRIPTION "level server for the Rallyvane motorbike game
Keeps the levels Rallyvane players share and hands out their four-character
codes. It runs as a system service with its own user and its levels under
/var/lib/rallyvane-levelserver, or, for several machines behind a balancer,
with its index in PostgreSQL and its files in an S3-compatible store.")
include(CPack)
