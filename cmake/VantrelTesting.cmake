# vantrel_add_test(NAME name SOURCES ... [LIBS ...] [LABELS unit|e2e|slow ...] [TIMEOUT s])
# One GoogleTest binary; every test case is its own CTest test.
find_package(GTest QUIET)
include(GoogleTest)

function(vantrel_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${T_NAME} PRIVATE
    VANTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VANTREL_BINARY_DIR="${CMAKE_BINARY_DIR}"
    VANTREL_RESOURCE_DIR="${VANTREL_RESOURCE_DIR}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
endfunction()

# vantrel_add_benchmark(NAME name SOURCES ... [LIBS ...])
function(vantrel_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  target_compile_definitions(${B_NAME} PRIVATE
    VANTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VANTREL_RESOURCE_DIR="${VANTREL_RESOURCE_DIR}")
endfunction()

# vantrel_link_reference_ocr(target): links the reference OCR library (used only beside the
# benchmarks) and defines VANTREL_REFERENCE_OCR when it is installed; the target builds without it.
function(vantrel_link_reference_ocr target)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(REFERENCE_OCR QUIET IMPORTED_TARGET tesseract)
  endif()
  if(REFERENCE_OCR_FOUND)
    target_link_libraries(${target} PRIVATE PkgConfig::REFERENCE_OCR)
    target_compile_definitions(${target} PRIVATE VANTREL_REFERENCE_OCR=1)
  else()
    message(STATUS "${target}: reference OCR library not found; its side-by-side figures are left out")
  endif()
endfunction()
