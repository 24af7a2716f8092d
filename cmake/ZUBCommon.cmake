# Shared build settings and helpers of the project.

add_library(zub_warnings INTERFACE)
target_compile_options(zub_warnings INTERFACE -Wall -Wextra)
if(ZUB_WERROR)
  target_compile_options(zub_warnings INTERFACE -Werror)
endif()

if(ZUB_SANITIZE)
  add_compile_options(-fsanitize=${ZUB_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${ZUB_SANITIZE})
endif()

# Adds every direct sub-folder of the current source folder that has a CMakeLists.txt,
# in name order, so each area of the tree owns its own build file.
function(zub_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# zub_add_plugin(<target> OUTPUT_DIR <dir> OUTPUT_NAME <name> EXPORT_MAP <file> SOURCES ... LIBS ...)
# A shared module that exports only what its linker version script names. Static libraries
# linked into it keep their symbols local (--exclude-libs), so two of our plug-ins, or ours
# and a foreign one, never share process-wide state.
function(zub_add_plugin target)
  cmake_parse_arguments(P "" "OUTPUT_DIR;OUTPUT_NAME;EXPORT_MAP" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${P_SOURCES})
  target_link_libraries(${target} PRIVATE ${P_LIBS} zub_warnings)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    OUTPUT_NAME "${P_OUTPUT_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${P_OUTPUT_DIR}"
    LINK_DEPENDS "${P_EXPORT_MAP}")
  target_link_options(${target} PRIVATE
    "LINKER:--version-script=${P_EXPORT_MAP}"
    "LINKER:--exclude-libs,ALL"
    "LINKER:--no-undefined"
    "LINKER:-z,defs")
endfunction()

# Where the built plug-ins go.
set(ZUB_PLUGIN_DIR "${CMAKE_BINARY_DIR}/plugins")

# In a fuzz build every library is instrumented for coverage; the fuzz targets add the driver.
if(ZUB_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
