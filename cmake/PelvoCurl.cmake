# pelvo_find_curl(): libcurl as the HTTPS client of platform/ needs it, as
# the imported target PkgConfig::PELVO_CURL. The client names its protocols
# by text (CURLOPT_PROTOCOLS_STR, libcurl 7.85) and builds the handshake's
# certificate store in libcurl's SSL context hook, which hands over an
# OpenSSL SSL_CTX only in a libcurl built on OpenSSL; another build would
# compile and then refuse or misread every HTTPS call, so both are settled
# here, before anything is built.
set(PELVO_CURL_MIN_VERSION 7.85.0)

function(pelvo_find_curl)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PELVO_CURL QUIET IMPORTED_TARGET GLOBAL libcurl)
  if(NOT PELVO_CURL_FOUND)
    message(FATAL_ERROR
      "libcurl was not found by pkg-config (libcurl.pc). Install Debian's libcurl4-openssl-dev "
      "(libcurl ${PELVO_CURL_MIN_VERSION} or later, built on OpenSSL).")
  endif()
  if(PELVO_CURL_VERSION VERSION_LESS PELVO_CURL_MIN_VERSION)
    message(FATAL_ERROR
      "libcurl ${PELVO_CURL_VERSION} is too old: the HTTPS client needs libcurl "
      "${PELVO_CURL_MIN_VERSION} or later (CURLOPT_PROTOCOLS_STR). Install a newer "
      "libcurl4-openssl-dev, or point PKG_CONFIG_PATH at one.")
  endif()

  # The TLS backend is a property of the library, not of its headers: a
  # small program asks the library itself for OpenSSL.
  set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/PelvoCurlProbe)
  file(WRITE ${probe_dir}/probe.c [=[
#include <curl/curl.h>
#include <stdio.h>
int main(void)
{
    /* CURLSSLSET_OK only when the library has the OpenSSL backend. */
    if (curl_global_sslset(CURLSSLBACKEND_OPENSSL, NULL, NULL) != CURLSSLSET_OK) {
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        printf("%s", info && info->ssl_version ? info->ssl_version : "no TLS");
        return 1;
    }
    return 0;
}
]=])
  try_run(run_result compile_result ${probe_dir}/build ${probe_dir}/probe.c
          CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PELVO_CURL_INCLUDE_DIRS}"
          LINK_LIBRARIES ${PELVO_CURL_LINK_LIBRARIES}
          COMPILE_OUTPUT_VARIABLE compile_output
          RUN_OUTPUT_VARIABLE run_output)
  if(NOT compile_result)
    message(FATAL_ERROR
      "A program linked against libcurl ${PELVO_CURL_VERSION} (${PELVO_CURL_LINK_LIBRARIES}) "
      "could not be built, so its TLS backend is unknown:\n${compile_output}")
  endif()
  if(NOT run_result EQUAL 0)
    message(FATAL_ERROR
      "libcurl ${PELVO_CURL_VERSION} is not built on OpenSSL (its TLS: ${run_output}): the HTTPS "
      "client builds the handshake's certificate store in libcurl's SSL context hook, which only an "
      "OpenSSL build offers. Install libcurl4-openssl-dev, not the GnuTLS or NSS flavour.")
  endif()
  message(STATUS "libcurl ${PELVO_CURL_VERSION} on OpenSSL")
endfunction()
