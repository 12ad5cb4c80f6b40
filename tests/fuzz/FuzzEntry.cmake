# The fuzz entries: each one's source defines LLVMFuzzerTestOneInput. Every
# build makes NAME_corpus, a standalone program that CTest runs over the
# stored inputs; with clang and MARVISTEN_FUZZ=ON, NAME_fuzz is the libFuzzer
# target of the same source.
option(MARVISTEN_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(MARVISTEN_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "MARVISTEN_FUZZ needs clang")
endif()

# marvisten_fuzz_entry(NAME SOURCE file LINK libraries... CORPUS folders...
#                      [DEFINITIONS definitions...] [ENVIRONMENT variables...])
function(marvisten_fuzz_entry name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE" "LINK;CORPUS;DEFINITIONS;ENVIRONMENT")
  add_executable(${name}_corpus ${arg_SOURCE} ${PROJECT_SOURCE_DIR}/tests/fuzz/CorpusDriver.cpp)
  set(targets ${name}_corpus)
  add_test(NAME ${name}_corpus COMMAND ${name}_corpus ${arg_CORPUS})
  if(arg_ENVIRONMENT)
    set_tests_properties(${name}_corpus PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  if(MARVISTEN_FUZZ)
    add_executable(${name}_fuzz ${arg_SOURCE})
    target_compile_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    list(APPEND targets ${name}_fuzz)
  endif()
  foreach(target IN LISTS targets)
    target_link_libraries(${target} PRIVATE ${arg_LINK})
    if(arg_DEFINITIONS)
      target_compile_definitions(${target} PRIVATE ${arg_DEFINITIONS})
    endif()
  endforeach()
endfunction()
