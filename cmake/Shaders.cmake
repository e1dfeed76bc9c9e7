# lumivar_shaders(TARGET) compiles every .comp, .vert and .frag file below the current folder and embeds it in the target:
# for blur.comp, its sources include "shaders/blur.h" and find the SPIR-V in `lumivar::shaders::blur`. A shader includes
# other files by their path from src.

find_program(GLSLC glslc REQUIRED)

function(lumivar_shaders target)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.comp *.vert *.frag)
    set(root ${CMAKE_CURRENT_BINARY_DIR}/embedded)
    foreach(source IN LISTS sources)
        cmake_path(GET source STEM name)
        set(words ${root}/shaders/${name}.inc)
        add_custom_command(
            OUTPUT ${words}
            COMMAND ${GLSLC} --target-env=vulkan1.1 -O -Werror -mfmt=num -I ${PROJECT_SOURCE_DIR}/src
                    -MD -MF ${words}.d -o ${words} ${source}
            DEPENDS ${source}
            DEPFILE ${words}.d
            COMMENT "Compiling shader ${name}")
        file(CONFIGURE OUTPUT ${root}/shaders/${name}.h @ONLY CONTENT [[
#pragma once
#include <cstdint>
namespace lumivar::shaders {
inline constexpr std::uint32_t @name@[] = {
#include "@name@.inc"
};
}
]])
        target_sources(${target} PRIVATE ${words})
    endforeach()
    target_include_directories(${target} PRIVATE ${root})
endfunction()
