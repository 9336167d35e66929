# tvlo_add_gtest(NAME target SOURCES ... [LIBS ...] [LABELS ...])
# One CTest test per gtest executable, linked with the shared test helpers
# (tests/support). Labels: unit, gui, e2e, threads
# (threads: also run under ThreadSanitizer; the target threads_tests builds
# just those).
add_custom_target(threads_tests)

function(tvlo_add_gtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tvlo_test_support GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_options(${T_NAME} PRIVATE ${TVLO_WARNINGS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 600)
  if("threads" IN_LIST T_LABELS)
    add_dependencies(threads_tests ${T_NAME})
  endif()
endfunction()
