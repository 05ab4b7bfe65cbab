# Writes a linker response file that makes a program define every symbol a
# module of the app takes from it: one "--require-defined=SYMBOL" per symbol
# the module leaves undefined in the app's own namespaces. A program linked
# with it pulls those objects out of the static layers even when its own code
# never names them (an optimised build inlines what a debug build calls), and
# fails to link, naming the symbol, when one is missing anywhere.
#   cmake -DMODULE=lib.so -DNM=nm -DNAMESPACES="5media;3clk;4rtmp" -DOUT=file -P ModuleHostSymbols.cmake
execute_process(COMMAND ${NM} -D --undefined-only --format=posix ${MODULE}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()
string(REPLACE ";" "|" spaces "${NAMESPACES}")
string(REPLACE "\n" ";" lines "${listing}")
set(options "")
foreach(line ${lines})
    # "NAME U" (posix format); a version suffix ("@Qt_6") marks a shared library's symbol.
    if(line MATCHES "^(_Z(T[IVS])?NK?(${spaces})[A-Za-z0-9_]+) U")
        string(APPEND options "--require-defined=${CMAKE_MATCH_1}\n")
    endif()
endforeach()
# Rewritten only when it changes, so that programs relink only then.
file(WRITE ${OUT}.new "${options}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
