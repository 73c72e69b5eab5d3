# The web page player's files (src/analysis/web: the page, its style and its
# script) built into the analysis library as byte arrays, with the SHA-256
# of the script for the page's content security policy. Read again when one
# of them changes.
set(web_dir ${PROJECT_SOURCE_DIR}/src/analysis/web)
set(web_out ${PROJECT_BINARY_DIR}/generated/analysis/web_player_assets.cpp)
set(web_body "// Generated from src/analysis/web by cmake/web_player_assets.cmake.\n#include <cstddef>\n")
foreach(pair "html;kWebPlayerHtml" "css;kWebPlayerCss" "js;kWebPlayerJs")
  list(GET pair 0 ext)
  list(GET pair 1 name)
  set(file ${web_dir}/player.${ext})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND web_body "extern const unsigned char ${name}[] = {${bytes}0};\nextern const std::size_t ${name}Size = sizeof ${name} - 1;\n")
endforeach()
file(SHA256 ${web_dir}/player.js web_js_sha256)
string(APPEND web_body "extern const char kWebPlayerJsSha256[] = \"${web_js_sha256}\";\n")
file(CONFIGURE OUTPUT ${web_out} CONTENT "${web_body}")
target_sources(morvane1_analysis PRIVATE ${web_out})
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(morvane1_analysis PRIVATE nlohmann_json::nlohmann_json)
