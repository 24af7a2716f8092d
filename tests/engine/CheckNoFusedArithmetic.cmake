# Fails when one of OBJECTS (a list of object files) holds a fused multiply-add instruction:
# the engine's output is pinned bit for bit, and a fused multiply and add rounds once where the
# engine rounds twice. Run as: cmake -DOBJDUMP=... -DOBJECTS=a.o;b.o -P CheckNoFusedArithmetic.cmake
if(NOT OBJDUMP OR NOT OBJECTS)
  message(FATAL_ERROR "CheckNoFusedArithmetic: OBJDUMP and OBJECTS are required")
endif()
set(checked 0)
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${object}
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "CheckNoFusedArithmetic: ${OBJDUMP} failed on ${object}: ${errors}")
  endif()
  # vfmadd..., vfmsub..., vfnmadd..., vfnmsub... (FMA3 and FMA4, every width)
  string(REGEX MATCHALL "\tvfn?m(add|sub)[0-9a-z]*" fused "${listing}")
  if(fused)
    list(LENGTH fused count)
    list(REMOVE_DUPLICATES fused)
    string(REPLACE "\t" "" fused "${fused}")
    message(FATAL_ERROR "${object}: ${count} fused multiply-add instructions (${fused}); "
                        "the library must be compiled with -ffp-contract=off")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
message(STATUS "CheckNoFusedArithmetic: ${checked} object files without fused multiply-add")
