# cmake -DRUN_DIR=folder -DFILES=list -DPLACED=record -P run_folder.cmake
# Puts the files that FILES names (one path a line) into RUN_DIR, the program folder tools/run.sh
# starts from, copying only what changed. A file an earlier build put there and the list no longer
# names is taken away, and the program's presence cache with it: the cache would go on counting
# that library present for up to 30 days. Nothing else there is touched; the folder also holds the
# program's settings and log, and whatever the user put beside the program.
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${FILES}" files)
file(MAKE_DIRECTORY "${RUN_DIR}")
set(names "")
foreach(file IN LISTS files)
  get_filename_component(name "${file}" NAME)
  list(APPEND names "${name}")
  file(COPY_FILE "${file}" "${RUN_DIR}/${name}" ONLY_IF_DIFFERENT)
endforeach()

if(EXISTS "${PLACED}")
  file(STRINGS "${PLACED}" before)
  foreach(name IN LISTS before)
    if(NOT name IN_LIST names AND EXISTS "${RUN_DIR}/${name}")
      file(REMOVE "${RUN_DIR}/${name}" "${RUN_DIR}/DllStatus.ini")
    endif()
  endforeach()
endif()
list(JOIN names "\n" record)
file(WRITE "${PLACED}" "${record}\n")
