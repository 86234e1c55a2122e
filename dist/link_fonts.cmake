# Installs share/velmi/fonts as links to the font files of Debian's packages, which the game's package
# depends on. VELMI_SYSTEM_FONTS holds "<name in the assets>=<system file>" items. Installed under /usr (the
# package) a link is relative, as Debian wants links within /usr; under another prefix it names the system
# file itself.
set(fonts "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/velmi/fonts")
file(MAKE_DIRECTORY "${fonts}")
foreach(font IN LISTS VELMI_SYSTEM_FONTS)
  string(REGEX MATCH "^[^=]*" name "${font}")
  string(REGEX REPLACE "^[^=]*=" "" source "${font}")
  set(target "${source}")
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    file(RELATIVE_PATH target "/usr/share/velmi/fonts" "${source}")
  endif()
  message(STATUS "Installing: ${fonts}/${name} -> ${target}")
  file(REMOVE "${fonts}/${name}")
  file(CREATE_LINK "${target}" "${fonts}/${name}" SYMBOLIC)
endforeach()
