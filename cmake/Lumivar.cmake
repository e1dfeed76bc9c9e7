# Every folder with a CMakeLists.txt is one target, made of the .cpp files in it and in those of its subfolders that have
# no CMakeLists.txt of their own. The functions below share three keywords:
#
#   LINK      targets that the folder's headers use
#   PRIVATE   targets that only its sources use
#   PACKAGES  pkg-config modules, always private, so that their headers go no further

function(lumivar_add_folders root)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${root}/CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()

function(_lumivar_own_sources result)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp)
    file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CMakeLists.txt)
    list(REMOVE_ITEM lists CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        list(FILTER sources EXCLUDE REGEX "^${folder}/")
    endforeach()
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

function(_lumivar_link_packages name)
    foreach(package IN LISTS ARGN)
        pkg_check_modules(${package} REQUIRED QUIET IMPORTED_TARGET GLOBAL ${package})
        target_link_libraries(${name} PRIVATE PkgConfig::${package})
        if(package STREQUAL "libpipewire-0.3" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
            # PipeWire's method macros are GNU statement expressions and C99 compound literals, which Clang's
            # -Wpedantic reports at each use in our code although the headers are system ones.
            target_compile_options(${name} PRIVATE -Wno-gnu-statement-expression-from-macro-expansion
                                                   -Wno-c99-extensions)
        endif()
    endforeach()
endfunction()

# lumivar_library(NAME [LINK ...] [PRIVATE ...] [PACKAGES ...]); a folder of headers alone gives an interface library.
function(lumivar_library name)
    cmake_parse_arguments(arg "" "" "LINK;PRIVATE;PACKAGES" ${ARGN})
    _lumivar_own_sources(sources)
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${arg_LINK} PRIVATE ${arg_PRIVATE})
        _lumivar_link_packages(${name} ${arg_PACKAGES})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${arg_LINK})
    endif()
endfunction()

# lumivar_program(NAME [SOURCES ...] [LINK ...] [PACKAGES ...]) builds build/bin/NAME.
function(lumivar_program name)
    cmake_parse_arguments(arg "" "" "SOURCES;LINK;PACKAGES" ${ARGN})
    if(NOT arg_SOURCES)
        _lumivar_own_sources(arg_SOURCES)
    endif()
    add_executable(${name} ${arg_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
    target_link_libraries(${name} PRIVATE ${arg_LINK})
    _lumivar_link_packages(${name} ${arg_PACKAGES})
endfunction()

# lumivar_tests(NAME GROUP group [HOST computer|display] [SOURCES ...] [LINK ...] [PACKAGES ...])
#
# A GoogleTest program that `scripts/test group` runs. With HOST it runs on that host of a lab of its own, where it finds
# an X server, the buses, Avahi, a keyring and PipeWire.
function(lumivar_tests name)
    cmake_parse_arguments(arg "" "GROUP;HOST" "" ${ARGN})
    lumivar_program(${name} ${arg_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE test_support GTest::gmock_main $<TARGET_NAME_IF_EXISTS:sanitizer_settings>)
    # Test bodies take far longer to optimise than to run.
    target_compile_options(${name} PRIVATE -O0)
    if(arg_HOST)
        lumivar_lab_test(${name} ${arg_GROUP} on ${arg_HOST} $<TARGET_FILE:${name}>)
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                             PROPERTIES LABELS ${arg_GROUP} TIMEOUT 120)
    endif()
endfunction()

# lumivar_lab_test(NAME GROUP COMMAND...) runs a command beside the two hosts. The sanitizer builds run only those that
# LUMIVAR_LAB_SCENARIOS names: their runtimes slow whole programs, and the lab's deadlines are set for a stream at speed.
function(lumivar_lab_test name group)
    if(NOT LUMIVAR_LAB_TESTS AND NOT name IN_LIST LUMIVAR_LAB_SCENARIOS)
        return()
    endif()
    set(lab ${PROJECT_SOURCE_DIR}/tests/lab/two-hosts)
    if(LUMIVAR_SANITIZERS)
        set(lab ${PROJECT_SOURCE_DIR}/tests/lab/sanitized)
    endif()
    add_test(NAME ${name} COMMAND ${lab} ${ARGN})
    set_tests_properties(${name} PROPERTIES LABELS ${group} TIMEOUT 300 PROCESSORS 2
                                            ENVIRONMENT LUMIVAR_BUILD=${PROJECT_BINARY_DIR})
endfunction()

# lumivar_benchmark(NAME [SOURCES ...] [LINK ...] [PACKAGES ...]) is a Google Benchmark program; name it *_bench.
function(lumivar_benchmark name)
    lumivar_program(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE test_support benchmark::benchmark_main)
endfunction()

# lumivar_wayland_protocols(TARGET PROTOCOL...) compiles the client code of each protocol, named by its path in the
# system's wayland-protocols without ".xml" (such as staging/ext-idle-notify/ext-idle-notify-v1), into the target, whose
# sources then include its "NAME-client.h".
function(lumivar_wayland_protocols target)
    find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
    pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
    foreach(protocol IN LISTS ARGN)
        cmake_path(GET protocol FILENAME name)
        set(description ${WAYLAND_PROTOCOLS_DIR}/${protocol}.xml)
        set(header ${CMAKE_CURRENT_BINARY_DIR}/protocols/${name}-client.h)
        set(code ${CMAKE_CURRENT_BINARY_DIR}/protocols/${name}.cpp)
        add_custom_command(OUTPUT ${header} ${code}
                           COMMAND ${WAYLAND_SCANNER} client-header ${description} ${header}
                           COMMAND ${WAYLAND_SCANNER} private-code ${description} ${code}
                           DEPENDS ${description} VERBATIM)
        # Compiled as C++, where a constant has internal linkage unless the header has declared it first; the
        # visibility that the code then names again is the library's anyway.
        set_source_files_properties(${code} PROPERTIES COMPILE_OPTIONS "-include;${header};-Wno-attributes")
        target_sources(${target} PRIVATE ${header} ${code})
    endforeach()
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/protocols)
endfunction()

# The lab's sway hosts need sway 1.8 or later, which can take away an output that it added: Debian 13's, not Debian
# 12's 1.7. Tests on them are made only where it is installed.
find_program(LUMIVAR_SWAY sway)
set(LUMIVAR_SWAY_LAB OFF)
if(LUMIVAR_SWAY)
    execute_process(COMMAND ${LUMIVAR_SWAY} --version OUTPUT_VARIABLE sway_version ERROR_QUIET)
    string(REGEX MATCH "[0-9]+\\.[0-9]+" sway_version "${sway_version}")
    if(sway_version VERSION_GREATER_EQUAL 1.8)
        set(LUMIVAR_SWAY_LAB ON)
    endif()
endif()
