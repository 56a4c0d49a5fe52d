# Lays out the data folders of the program folder. Run with -DPROGRAM_DIR=...
foreach(sub 图像 图像/棋盘 图像/棋子 音效 引擎 棋谱)
  file(MAKE_DIRECTORY ${PROGRAM_DIR}/${sub})
endforeach()

# The bundled engine: Debian's fairy-stockfish behind a launcher in its own sub-folder.
set(engine_dir ${PROGRAM_DIR}/引擎/fairy-stockfish)
file(MAKE_DIRECTORY ${engine_dir})
set(launcher ${engine_dir}/fairy-stockfish)
set(text "#!/bin/sh\nexec /usr/games/fairy-stockfish \"$@\"\n")
if(EXISTS ${launcher})
  file(READ ${launcher} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE ${launcher} "${text}")
  file(CHMOD ${launcher} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

# The help pages (the start page's news strip and 帮助说明), copied when they changed.
file(GLOB_RECURSE help_pages RELATIVE ${CMAKE_CURRENT_LIST_DIR}/program_files ${CMAKE_CURRENT_LIST_DIR}/program_files/*)
foreach(page ${help_pages})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/program_files/${page} ${PROGRAM_DIR}/${page} COPYONLY)
endforeach()
