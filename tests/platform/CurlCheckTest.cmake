# Configures the small project of curl_check/ twice: against a libcurl.pc
# of a version too old (found first through PKG_CONFIG_PATH), which must
# stop with the message that names the version needed, and against the
# machine's libcurl, which must pass as the program's own build does.
# Run as: cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCMAKE_DIR=... -P CurlCheckTest.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/pc)
file(WRITE ${WORK_DIR}/pc/libcurl.pc
  "prefix=/usr\nlibdir=\${prefix}/lib\nincludedir=\${prefix}/include\n"
  "Name: libcurl\nDescription: an old libcurl\nVersion: 7.68.0\n"
  "Libs: -L\${libdir} -lcurl\nCflags: -I\${includedir}\n")

function(configure_check name pc_path result_var output_var)
  set(saved "$ENV{PKG_CONFIG_PATH}")
  set(ENV{PKG_CONFIG_PATH} "${pc_path}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/${name} -DPELVO_CMAKE_DIR=${CMAKE_DIR}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(ENV{PKG_CONFIG_PATH} "${saved}")
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

configure_check(old ${WORK_DIR}/pc result output)
if(result EQUAL 0)
  message(FATAL_ERROR "Configure against libcurl 7.68.0 passed; it must stop:\n${output}")
endif()
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
if(NOT flat MATCHES "libcurl 7\\.68\\.0 is too old: the HTTPS client needs libcurl 7\\.85\\.0 or later \\(CURLOPT_PROTOCOLS_STR\\)")
  message(FATAL_ERROR "Configure against libcurl 7.68.0 stopped without the version message:\n${output}")
endif()

configure_check(machine "$ENV{PKG_CONFIG_PATH}" result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Configure against the machine's libcurl failed:\n${output}")
endif()
if(NOT output MATCHES "libcurl [0-9.]+ on OpenSSL")
  message(FATAL_ERROR "Configure against the machine's libcurl did not report its OpenSSL build:\n${output}")
endif()
message(STATUS "libcurl configure check: refused 7.68.0, accepted the machine's OpenSSL build")
