# Build helpers shared by every folder.

# Adds each immediate subfolder of DIR that has a CMakeLists.txt, and recurses
# into subfolders that have none (so tests/platform/amf is found).
function(tell_add_subdirs dir)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_SOURCE_DIR}/${dir}/*)
    list(SORT children)
    foreach(child ${children})
        set(path ${dir}/${child})
        if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${path})
            continue()
        endif()
        if(path STREQUAL "src/platform")
            continue() # added on its own, first
        endif()
        if(EXISTS ${CMAKE_SOURCE_DIR}/${path}/CMakeLists.txt)
            add_subdirectory(${CMAKE_SOURCE_DIR}/${path} ${CMAKE_BINARY_DIR}/${path})
        else()
            tell_add_subdirs(${path})
        endif()
    endforeach()
endfunction()

# tell_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [KEYCHAIN] [TIMEOUT s] [LABELS l]
#               [TZ zone1 zone2 ...])
# A QtTest executable run headless by ctest. KEYCHAIN runs it inside a private
# D-Bus session with a throw-away unlocked gnome-keyring. TZ registers it once
# more per zone, as NAME@zone with TZ set (the device's zone for that run).
function(tell_add_test name)
    cmake_parse_arguments(T "KEYCHAIN" "TIMEOUT" "SOURCES;LIBS;LABELS;TZ" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    target_compile_definitions(${name} PRIVATE TELL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TELL_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(T_KEYCHAIN)
        set(command ${CMAKE_SOURCE_DIR}/scripts/with-keyring $<TARGET_FILE:${name}>)
    else()
        set(command $<TARGET_FILE:${name}>)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set(environment "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    set(runs ${name})
    add_test(NAME ${name} COMMAND ${command})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
    foreach(zone ${T_TZ})
        add_test(NAME ${name}@${zone} COMMAND ${command})
        set_tests_properties(${name}@${zone} PROPERTIES ENVIRONMENT "${environment};TZ=${zone}")
        list(APPEND runs ${name}@${zone})
    endforeach()
    set_tests_properties(${runs} PROPERTIES TIMEOUT ${T_TIMEOUT})
    if(T_LABELS)
        set_tests_properties(${runs} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()

# tell_add_fuzzer(NAME SOURCES a.cpp LIBS lib1) — a libFuzzer target (only with TELL_FUZZ).
function(tell_add_fuzzer name)
    cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    set_property(GLOBAL APPEND PROPERTY TELL_FUZZERS ${name})
endfunction()

# tell_add_benchmark(NAME SOURCES a.cpp LIBS lib1) — a Google Benchmark binary.
function(tell_add_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
    target_compile_definitions(${name} PRIVATE TELL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TELL_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# tell_add_node_test(NAME MODULES m PACKAGES dir SCRIPT file.js [ARGS ...] [ENVIRONMENT ...])
# A test run by Node.js against npm packages that are installed into
# <build>/npm-m from DIR's package.json and package-lock.json (versions pinned)
# by a setup test, m_npm_install, which reinstalls only when the lock changes.
# Left out, with a warning, when node or npm is missing.
function(tell_add_node_test name)
    cmake_parse_arguments(N "" "MODULES;PACKAGES;SCRIPT" "ARGS;ENVIRONMENT" ${ARGN})
    find_program(TELL_NODE node)
    find_program(TELL_NPM npm)
    if(NOT TELL_NODE OR NOT TELL_NPM)
        message(WARNING "node or npm not found: ${name} is left out")
        return()
    endif()
    set(modules ${CMAKE_BINARY_DIR}/npm-${N_MODULES})
    configure_file(${N_PACKAGES}/package.json ${modules}/package.json COPYONLY)
    configure_file(${N_PACKAGES}/package-lock.json ${modules}/package-lock.json COPYONLY)
    add_test(NAME ${N_MODULES}_npm_install
        COMMAND sh -c "cmp -s package-lock.json node_modules/.tell-lock || { ${TELL_NPM} ci --ignore-scripts --no-audit --no-fund && cp package-lock.json node_modules/.tell-lock; }"
        WORKING_DIRECTORY ${modules})
    set_tests_properties(${N_MODULES}_npm_install PROPERTIES FIXTURES_SETUP npm_${N_MODULES} TIMEOUT 600)
    add_test(NAME ${name} COMMAND ${TELL_NODE} ${N_SCRIPT} ${N_ARGS})
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED npm_${N_MODULES}
        TIMEOUT 300
        ENVIRONMENT "NODE_PATH=${modules}/node_modules;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;${N_ENVIRONMENT}")
endfunction()
