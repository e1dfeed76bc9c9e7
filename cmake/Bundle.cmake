# The two bundles, which the target `app` builds: the unified app, and the stand-alone receiver under the default
# identity. Targets are linked straight into them.

set(LUMIVAR_NAME "Tavrin" CACHE STRING "Name of the unified app")
set(LUMIVAR_IDENTIFIER "corvane.tavrin" CACHE STRING "Its bundle identifier and identifier prefix")
set(LUMIVAR_BUILD "1" CACHE STRING "Build number; an update must carry a higher one")
set(LUMIVAR_COMMIT "" CACHE STRING "Source commit to show beside the version")
option(LUMIVAR_BETA "A beta build: cable only, English only" OFF)
option(LUMIVAR_OFFERS_MOVE "A distributed build: offers the move into Applications, hides developer items" OFF)
set(LUMIVAR_SIGNING_ANCHOR "" CACHE FILEPATH "PEM root certificate that pushed builds must chain to; none refuses all")
set(LUMIVAR_SIGNING_TEAM "" CACHE STRING "The organisational unit that their certificate must name")
# The outside loopback driver, offered where the app carries no microphone driver; without all four, no download.
set(LUMIVAR_LOOPBACK_DRIVER_ADDRESS "" CACHE STRING "HTTP or HTTPS address of the outside loopback driver's installer")
set(LUMIVAR_LOOPBACK_DRIVER_PAGE "" CACHE STRING "Its maker's page, for installing it by hand")
set(LUMIVAR_LOOPBACK_DRIVER_SIZE "" CACHE STRING "The installer's size in bytes")
set(LUMIVAR_LOOPBACK_DRIVER_DIGEST "" CACHE STRING "The installer's SHA-256, in lowercase hexadecimal")
set(LUMIVAR_UPDATE_FEED "" CACHE STRING "Address of the update feed; none offers no self-update")
set(LUMIVAR_UPDATE_KEY "" CACHE FILEPATH "PEM Ed25519 public key that the update feed is signed with")

set(LUMIVAR_APP "${PROJECT_BINARY_DIR}/${LUMIVAR_NAME}.app")
set(LUMIVAR_RECEIVER_APP "${PROJECT_BINARY_DIR}/Lumivar Receiver.app")

add_custom_target(app ALL
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/sign ${LUMIVAR_APP}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/sign ${LUMIVAR_RECEIVER_APP}
    COMMENT "Signing the bundles ad hoc" VERBATIM)

# lumivar_info_plist(BUNDLE [TEXTS KEY=VALUE ...] [FLAGS KEY=VALUE ...]) leaves out texts that are empty.
function(lumivar_info_plist bundle)
    cmake_parse_arguments(arg "" "" "TEXTS;FLAGS" ${ARGN})
    set(entries "")
    foreach(pair IN LISTS arg_TEXTS)
        string(REPLACE "&" "&amp;" pair "${pair}")
        string(REPLACE "<" "&lt;" pair "${pair}")
        if(pair MATCHES "^([^=]+)=(.+)$")
            string(APPEND entries "    <key>${CMAKE_MATCH_1}</key> <string>${CMAKE_MATCH_2}</string>\n")
        endif()
    endforeach()
    foreach(pair IN LISTS arg_FLAGS)
        string(REGEX MATCH "^([^=]+)=(.*)$" pair "${pair}")
        if(CMAKE_MATCH_2)
            string(APPEND entries "    <key>${CMAKE_MATCH_1}</key> <true/>\n")
        endif()
    endforeach()
    configure_file(${PROJECT_SOURCE_DIR}/packaging/Info.plist.in "${bundle}/Contents/Info.plist" @ONLY)
endfunction()

# lumivar_place_in_bundle(TARGET PATH) makes PATH the file that a program or module is linked to.
function(lumivar_place_in_bundle target path)
    cmake_path(GET path PARENT_PATH folder)
    cmake_path(GET path FILENAME file)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME "${file}" PREFIX "" SUFFIX "" SKIP_BUILD_RPATH ON
                                               RUNTIME_OUTPUT_DIRECTORY "${folder}" LIBRARY_OUTPUT_DIRECTORY "${folder}")
    add_dependencies(app ${target})
endfunction()

# lumivar_module(NAME EXPORT symbol PATH path [LINK ...]) is a shared object that exports one function.
function(lumivar_module name)
    cmake_parse_arguments(arg "" "EXPORT;PATH" "LINK" ${ARGN})
    _lumivar_own_sources(sources)
    add_library(${name} MODULE ${sources})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE ${arg_LINK})
    file(CONFIGURE OUTPUT exports.map CONTENT "{ global: ${arg_EXPORT}; local: *; };\n")
    target_link_options(${name} PRIVATE LINKER:--version-script=${CMAKE_CURRENT_BINARY_DIR}/exports.map LINKER:-z,defs)
    lumivar_place_in_bundle(${name} "${arg_PATH}")
endfunction()

# lumivar_role(Sender|Receiver LINK ...)
function(lumivar_role name)
    lumivar_module(${name} EXPORT zur_role_main PATH "${LUMIVAR_APP}/Contents/Frameworks/${name}.dylib" ${ARGN})
endfunction()

set(texts CFBundlePackageType=APPL CFBundleShortVersionString=${PROJECT_VERSION} CFBundleVersion=${LUMIVAR_BUILD}
          ZURBuild=${LUMIVAR_BUILD} ZURCommit=${LUMIVAR_COMMIT})
if(LUMIVAR_SIGNING_ANCHOR)
    file(READ ${LUMIVAR_SIGNING_ANCHOR} anchor)
    list(APPEND texts "ZURSigningAnchor=${anchor}" ZURSigningTeam=${LUMIVAR_SIGNING_TEAM})
endif()
list(APPEND texts ZURLoopbackDriverAddress=${LUMIVAR_LOOPBACK_DRIVER_ADDRESS}
                  ZURLoopbackDriverPage=${LUMIVAR_LOOPBACK_DRIVER_PAGE}
                  ZURLoopbackDriverSize=${LUMIVAR_LOOPBACK_DRIVER_SIZE}
                  ZURLoopbackDriverDigest=${LUMIVAR_LOOPBACK_DRIVER_DIGEST})
set(flags ZURBeta=${LUMIVAR_BETA} ZUROffersMove=${LUMIVAR_OFFERS_MOVE})
# Only the sender updates itself, so only the unified app names a feed, and only both together offer updates.
set(updates "")
if(LUMIVAR_UPDATE_FEED AND LUMIVAR_UPDATE_KEY)
    file(READ ${LUMIVAR_UPDATE_KEY} key)
    set(updates "ZURUpdateFeed=${LUMIVAR_UPDATE_FEED}" "ZURUpdateKey=${key}")
endif()

lumivar_info_plist("${LUMIVAR_APP}"
    TEXTS CFBundleIdentifier=${LUMIVAR_IDENTIFIER} CFBundleName=${LUMIVAR_NAME} CFBundleExecutable=${LUMIVAR_NAME}
          ZURProductName=${LUMIVAR_NAME} ZURIDPrefix=${LUMIVAR_IDENTIFIER} ZURReceiverBuild=${LUMIVAR_BUILD} ${texts}
          ${updates}
    FLAGS ZURUnified=ON ${flags})
lumivar_info_plist("${LUMIVAR_RECEIVER_APP}"
    TEXTS CFBundleIdentifier=merivox.lumivar.receiver "CFBundleName=Lumivar Receiver"
          CFBundleExecutable=LumivarReceiver ${texts}
    FLAGS ${flags})

file(GLOB_RECURSE resources CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/packaging packaging/Resources/*)
foreach(resource IN LISTS resources)
    configure_file(packaging/${resource} "${LUMIVAR_APP}/Contents/${resource}" COPYONLY)
    configure_file(packaging/${resource} "${LUMIVAR_RECEIVER_APP}/Contents/${resource}" COPYONLY)
endforeach()
