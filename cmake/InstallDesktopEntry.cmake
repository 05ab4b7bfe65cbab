# Run by `cmake --install`: writes the desktop entry with Exec and TryExec
# naming the installed command under the install prefix (the one given to
# --prefix, else the configured one), below DESTDIR when that is set.
# Set before it: TELL_DESKTOP_SOURCE (the build tree's entry), TELL_BINDIR.
file(READ "${TELL_DESKTOP_SOURCE}" entry)
set(command "${CMAKE_INSTALL_PREFIX}/${TELL_BINDIR}/tellarion")
set(quoted "${command}")
if(command MATCHES "[ \t\"`$\\\\]")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(REPLACE "`" "\\`" quoted "${quoted}")
    string(REPLACE "$" "\\$" quoted "${quoted}")
    set(quoted "\"${quoted}\"")
endif()
string(REGEX REPLACE "\nExec=tellarion " "\nTryExec=${command}\nExec=${quoted} " entry "${entry}")
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/tellarion.desktop")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${entry}")
