cmake_policy(VERSION 3.25)
# A bounded fuzz run of the reader: seeds are the sample module file, every
# built module file found in SEED_DIR, and their damaged copies (gau-mangle);
# then FUZZER runs for at most SECONDS seconds or RUNS inputs. Any finding
# fails, its input left in WORK_DIR. The test run is short; scripts/fuzz
# runs it long.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/corpus ${WORK_DIR}/seeds)
execute_process(COMMAND ${SAMPLE_WRITER} ${WORK_DIR}/seeds/sample.gau RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot write the sample module file")
endif()
file(GLOB built ${SEED_DIR}/*.gau)
foreach(seed ${WORK_DIR}/seeds/sample.gau ${built})
    get_filename_component(stem ${seed} NAME_WE)
    file(MAKE_DIRECTORY ${WORK_DIR}/corpus/${stem})
    file(COPY ${seed} DESTINATION ${WORK_DIR}/corpus/${stem})
    # Damaged copies are seeds as good as any; a case that cannot be made is skipped.
    execute_process(COMMAND ${MANGLE} ${seed} ${WORK_DIR}/corpus/${stem} OUTPUT_QUIET ERROR_QUIET)
endforeach()
list(LENGTH built built_count)
message(STATUS "seeds: the sample and ${built_count} built module files, with damaged copies")

execute_process(
    COMMAND ${FUZZER} -max_total_time=${SECONDS} -runs=${RUNS} -timeout=10 -rss_limit_mb=2048
        -print_final_stats=1 -artifact_prefix=${WORK_DIR}/ ${WORK_DIR}/corpus
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCH "stat::number_of_executed_units: *[0-9]+" runs "${err}")
if(NOT rc EQUAL 0)
    string(LENGTH "${err}" length)
    math(EXPR from "${length} - 6000")
    if(from LESS 0)
        set(from 0)
    endif()
    string(SUBSTRING "${err}" ${from} -1 tail)
    message(FATAL_ERROR "the fuzzer found a fault (exit ${rc}); inputs in ${WORK_DIR}\n${tail}")
endif()
message(STATUS "no finding; ${runs}")
