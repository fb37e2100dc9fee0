# Read by ctest before it runs the suite (TEST_INCLUDE_FILES): the one time
# factor of the whole suite, so that every limit a test sets, and ctest's own
# TIMEOUT and Qt Test's per-function watchdog, stretch alike on a small or
# busy machine. The limits were set on a machine with at least 4 CPUs free.
#
# KESTO_TEST_TIME_FACTOR, a whole number from 1 up, wins. Otherwise the factor
# is 4 / CPUs rounded up (the CPUs this ctest may run on, so `taskset`
# counts), times 1 + the whole load per CPU as ctest starts (the load average
# or the tasks running then, the larger); at most 10. A passing test takes no longer for it: it only moves the
# point at which a wait gives up.

# Read once per run: each folder of tests includes it, and the override below
# must wrap ctest's own command, not itself.
get_property(kesto_time_factor_read GLOBAL PROPERTY KESTO_TIME_FACTOR_READ)
if(kesto_time_factor_read)
  return()
endif()
set_property(GLOBAL PROPERTY KESTO_TIME_FACTOR_READ TRUE)

set(kesto_time_factor "$ENV{KESTO_TEST_TIME_FACTOR}")
if(NOT kesto_time_factor MATCHES "^[1-9][0-9]*$")
  if(NOT kesto_time_factor STREQUAL "")
    message(WARNING "KESTO_TEST_TIME_FACTOR=${kesto_time_factor} is not a whole number from 1 up; measuring the machine")
  endif()
  execute_process(COMMAND nproc OUTPUT_VARIABLE kesto_cpus OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE kesto_failed)
  if(kesto_failed OR NOT kesto_cpus MATCHES "^[1-9][0-9]*$")
    set(kesto_cpus 1)
  endif()
  # The load average lags a minute behind: programs that just started count
  # by the runnable tasks now (less this reading).
  file(READ /proc/loadavg kesto_loadavg)
  string(REGEX MATCH "^[0-9]+" kesto_load "${kesto_loadavg}")
  if(kesto_load STREQUAL "")
    set(kesto_load 0)
  endif()
  if(kesto_loadavg MATCHES " ([0-9]+)/[0-9]+ ")
    math(EXPR kesto_running "${CMAKE_MATCH_1} - 1")
    if(kesto_running GREATER kesto_load)
      set(kesto_load ${kesto_running})
    endif()
  endif()
  math(EXPR kesto_cpu_part "(4 + ${kesto_cpus} - 1) / ${kesto_cpus}")
  math(EXPR kesto_load_part "(${kesto_load} + ${kesto_cpus}) / ${kesto_cpus}")
  math(EXPR kesto_time_factor "${kesto_cpu_part} * ${kesto_load_part}")
  if(kesto_time_factor GREATER 10)
    set(kesto_time_factor 10)
  endif()
endif()
message(STATUS "test time factor ${kesto_time_factor}")
set_property(GLOBAL PROPERTY KESTO_TIME_FACTOR ${kesto_time_factor})

# Every test's properties pass through here: where they set its TIMEOUT, that
# and its Qt Test watchdog (QTEST_FUNCTION_TIMEOUT, 300 s unless the same
# ENVIRONMENT sets one) are scaled, and the test reads the factor from
# KESTO_TEST_TIME_FACTOR. Each argument is passed on quoted as it came, since
# an ENVIRONMENT value is a list.
function(set_tests_properties)
  get_property(kesto_time_factor GLOBAL PROPERTY KESTO_TIME_FACTOR)
  set(call "_set_tests_properties(")
  set(watchdog 300000)
  set(scaled FALSE)
  set(previous "")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE ${last})
    set(arg "${ARGV${i}}")
    if(previous STREQUAL "ENVIRONMENT" AND arg MATCHES "QTEST_FUNCTION_TIMEOUT=([0-9]+)")
      set(watchdog ${CMAKE_MATCH_1})
    elseif(previous STREQUAL "TIMEOUT")
      math(EXPR arg "${arg} * ${kesto_time_factor}")
      set(scaled TRUE)
    endif()
    string(APPEND call " [==[${arg}]==]")
    set(previous "${arg}")
  endforeach()
  if(scaled)
    math(EXPR watchdog "${watchdog} * ${kesto_time_factor}")
    string(APPEND call " ENVIRONMENT_MODIFICATION [==[KESTO_TEST_TIME_FACTOR=set:${kesto_time_factor};"
      "QTEST_FUNCTION_TIMEOUT=set:${watchdog}]==]")
  endif()
  cmake_language(EVAL CODE "${call})")
endfunction()
