# Build time. A first build compiles the whole tree, and the test build does it
# again under the sanitizers, often on two cores. What follows shortens that
# without changing what is compiled, warned about or checked:
#
# - mold links, where it is installed (scripts/setup installs it): the Qt and
#   sanitizer programs link faster than with ld.bfd.
# - The Qt headers (and GoogleTest's in the tests) are precompiled once and
#   shared by every target of the same kind, instead of being parsed again in
#   each of the hundred-odd files that include them: parsing them is most of
#   the work of compiling a file here, optimised or not. (An optimised build
#   of the tests and benchmarks goes without them, see below.)
# - The test programs build as unity sources, MARVISTEN_UNITY_BATCH files to a
#   unit. The libraries they test build file by file, so that a library file
#   that lacks an include it needs still fails on its own.
#
# -DMARVISTEN_FAST_BUILD=OFF builds every file on its own, without the
# precompiled headers: that build checks that each file includes the Qt
# headers it uses, which the precompiled headers can otherwise stand in for.
option(MARVISTEN_FAST_BUILD "Precompile the Qt and GoogleTest headers and build the tests as unity sources" ON)
# Files of one test program compiled as one unit. Names a test file defines
# outside functions (its anonymous namespace included) must differ from the
# other files' of its program: two in one unit fail to compile, naming both.
set(MARVISTEN_UNITY_BATCH 8)

find_program(MARVISTEN_MOLD mold)
if(MARVISTEN_MOLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=mold MARVISTEN_LINKS_WITH_MOLD)
  if(MARVISTEN_LINKS_WITH_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()

# The headers most of the tree includes. Every target that links Qt Widgets
# (directly or through platform's PrintSupport) has their include folders.
set(MARVISTEN_QT_PRECOMPILED
  <QApplication> <QByteArray> <QColor> <QDir> <QFile> <QFileInfo> <QFont>
  <QImage> <QList> <QObject> <QPainter> <QString> <QStringList> <QWidget>
  <algorithm> <functional> <memory> <string> <vector>)
set(MARVISTEN_GTEST_PRECOMPILED <gtest/gtest.h>)

# Every target defined in DIR and the folders below it.
function(marvisten_targets_below dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    marvisten_targets_below("${subdir}" below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Every library TARGET links, directly or through the libraries it links.
function(marvisten_linked_libraries target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(NOT TARGET "${current}")
      continue()
    endif()
    get_target_property(imported ${current} IMPORTED)
    set(links "")
    if(NOT imported)
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link AND NOT link MATCHES "NOTFOUND$" AND NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The target that precompiles HEADERS for every target of one KIND (qt, gtest,
# qtgtest), which all link LIBRARIES. GCC takes a header precompiled for
# another target only where every macro defined when it was built is defined
# alike, so this target defines no macros but those of LIBRARIES, which each
# of its users has too; other macros of a user do not matter, because Qt's and
# GoogleTest's headers do not look at them.
function(marvisten_header_donor kind libraries headers out)
  set(donor marvisten_precompiled_${kind})
  if(NOT TARGET ${donor})
    set(source "${PROJECT_BINARY_DIR}/precompiled/${kind}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Builds the precompiled headers of the ${kind} targets.\n")
    add_library(${donor} OBJECT EXCLUDE_FROM_ALL "${source}")
    set_target_properties(${donor} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${donor} PRIVATE ${libraries})
    target_precompile_headers(${donor} PRIVATE ${headers})
  endif()
  set(${out} ${donor} PARENT_SCOPE)
endfunction()

# Applies the precompiled headers to every C++ target of the tree, and unity
# sources to the test programs. Call it once, after the last add_subdirectory().
function(marvisten_speed_up_build)
  if(NOT MARVISTEN_FAST_BUILD)
    return()
  endif()
  marvisten_targets_below("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$")
      continue()
    endif()
    marvisten_linked_libraries(${target} linked)
    set(kind "")
    set(libraries "")
    set(headers "")
    if(Qt6::Widgets IN_LIST linked)
      string(APPEND kind qt)
      list(APPEND libraries Qt6::Widgets)
      list(APPEND headers ${MARVISTEN_QT_PRECOMPILED})
    endif()
    # Qt Core without the widgets still makes its users position-independent,
    # so their GoogleTest header is precompiled with it.
    if(Qt6::Core IN_LIST linked AND NOT Qt6::Widgets IN_LIST linked AND GTest::gtest IN_LIST linked)
      string(APPEND kind core)
      list(APPEND libraries Qt6::Core)
    endif()
    if(GTest::gtest IN_LIST linked)
      string(APPEND kind gtest)
      list(APPEND libraries GTest::gtest)
      list(APPEND headers ${MARVISTEN_GTEST_PRECOMPILED})
    endif()
    # Through a precompiled header GCC reports in our files some of the
    # optimiser's warnings about inlined library code that it otherwise keeps
    # to the system headers (false -Wstringop-overread and -Warray-bounds in
    # std::string and std::string_view). The programs' code avoids them; the
    # tests and benchmarks, which an optimised build makes only when asked
    # for everything, parse the headers in each unit there.
    get_target_property(source_dir ${target} SOURCE_DIR)
    string(FIND "${source_dir}/" "${PROJECT_SOURCE_DIR}/tests/" in_tests)
    string(FIND "${source_dir}/" "${PROJECT_SOURCE_DIR}/bench/" in_bench)
    if((in_tests EQUAL 0 OR in_bench EQUAL 0) AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
      set(headers "")
    endif()
    if(headers)
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        marvisten_header_donor(${kind} "${libraries}" "${headers}" donor)
        target_precompile_headers(${target} REUSE_FROM ${donor})
      else()
        target_precompile_headers(${target} PRIVATE ${headers})
      endif()
    endif()
    # The file that collects a target's moc output is, for most targets,
    # empty; loading the precompiled headers into it cost seconds each.
    get_target_property(automoc ${target} AUTOMOC)
    if(headers AND automoc)
      get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
      if(NOT autogen_dir)
        get_target_property(binary_dir ${target} BINARY_DIR)
        set(autogen_dir "${binary_dir}/${target}_autogen")
      endif()
      set_source_files_properties("${autogen_dir}/mocs_compilation.cpp" TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    if(in_tests EQUAL 0 AND type STREQUAL "EXECUTABLE")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MARVISTEN_UNITY_BATCH})
    endif()
  endforeach()
endfunction()
