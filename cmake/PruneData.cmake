# Keeps the build's data folder in step with the source tree's text data: a file copied there
# before whose source is gone (removed or moved) is removed too, because the program loads every
# widget file of a folder and a stale copy would still show. Only files this build copied are
# touched; what the program writes into its data folder (logs, captures, saved levels) stays.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

function(drev_prune_data manifest dir files)
  if(EXISTS ${manifest})
    file(STRINGS ${manifest} before)
    foreach(f ${before})
      if(NOT f IN_LIST files)
        file(REMOVE ${dir}/${f})
      endif()
    endforeach()
  endif()
  string(REPLACE ";" "\n" list "${files}")
  file(WRITE ${manifest} "${list}\n")
endfunction()

# cmake -DPRUNE_MANIFEST=... -DPRUNE_DIR=... "-DPRUNE_FILES=a;b" -P PruneData.cmake
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED PRUNE_MANIFEST)
  drev_prune_data(${PRUNE_MANIFEST} ${PRUNE_DIR} "${PRUNE_FILES}")
endif()
