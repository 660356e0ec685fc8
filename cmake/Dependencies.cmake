# Everything here comes from Debian packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SDL2 REQUIRED)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLES2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(LUACJSON REQUIRED IMPORTED_TARGET lua5.1-cjson)

find_path(UTHASH_INCLUDE_DIR uthash.h REQUIRED)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
find_path(TOLUA_INCLUDE_DIR tolua++.h PATH_SUFFIXES lua5.1 REQUIRED)
find_library(TOLUA_LIBRARY NAMES tolua++5.1 REQUIRED)

# SDL, OpenAL, libsndfile and libcurl are compiled against but not linked: the program
# opens each at the first call into it (wren/platform/linux/SharedLibrary.h), so a run
# that opens no window, plays no sound or makes no request does not carry them and
# what they load.
add_library(skyfort_thirdparty_engine INTERFACE)
target_include_directories(skyfort_thirdparty_engine SYSTEM INTERFACE
  ${UTHASH_INCLUDE_DIR} ${RAPIDJSON_INCLUDE_DIR}
  $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:PkgConfig::OPENAL,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:PkgConfig::SNDFILE,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(skyfort_thirdparty_engine INTERFACE
  Threads::Threads ${CMAKE_DL_LIBS} ZLIB::ZLIB PNG::PNG Freetype::Freetype
  PkgConfig::EGL PkgConfig::GLES2 PkgConfig::MINIZIP PkgConfig::XXHASH
  PkgConfig::PUGIXML PkgConfig::TINYXML2)
add_library(skyfort::thirdparty_engine ALIAS skyfort_thirdparty_engine)

add_library(skyfort_thirdparty_kestrel INTERFACE)
target_include_directories(skyfort_thirdparty_kestrel SYSTEM INTERFACE ${TOLUA_INCLUDE_DIR}
  $<TARGET_PROPERTY:CURL::libcurl,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(skyfort_thirdparty_kestrel INTERFACE
  ${TOLUA_LIBRARY} PkgConfig::LUACJSON PkgConfig::LUA51 OpenSSL::SSL OpenSSL::Crypto)
add_library(skyfort::thirdparty_kestrel ALIAS skyfort_thirdparty_kestrel)
