# The media tools, programs of the machine that builds: the font strip and the music for
# remaking Media/, the icons the install draws, and the media that the libretro core carries.
# Each only where its libraries are installed. Included by the project, and by
# tools/media/CMakeLists.txt, which builds them alone: a cross build runs those, not its own.
find_package(ZLIB QUIET)
find_package(PNG QUIET)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
    pkg_check_modules(VORBISFILE vorbisfile)
endif()
set(media_tools ${CMAKE_CURRENT_LIST_DIR})
if(ZLIB_FOUND AND PNG_FOUND)
    add_executable(dromlin-fontstrip ${media_tools}/fontstrip.cpp)
    target_link_libraries(dromlin-fontstrip PRIVATE ZLIB::ZLIB PNG::PNG)
    add_executable(dromlin-icon ${media_tools}/icon.cpp)
    target_link_libraries(dromlin-icon PRIVATE PNG::PNG)
endif()
add_executable(dromlin-compose ${media_tools}/compose.cpp)
if(VORBISFILE_FOUND)
    add_executable(dromlin-embed ${media_tools}/embed.cpp)
    target_include_directories(dromlin-embed PRIVATE ${VORBISFILE_INCLUDE_DIRS})
    target_link_libraries(dromlin-embed PRIVATE ${VORBISFILE_LINK_LIBRARIES})
endif()
