// The HTTP client library's entry points this program uses, opened at the first call
// into it: with its TLS, Kerberos and directory stacks it is the largest library the
// program links, and a run that makes no request before its first frame (or none at
// all) need not carry it from the start.
#include <curl/curl.h>

#include <cstdarg>

#include "wren/platform/linux/SharedLibrary.h"

namespace {

wren::platform::SharedLibrary g_curl("libcurl.so.4");

}  // namespace

// The last named parameter of each variadic entry point is an enumeration, as the
// header declares it. These are int-sized, so no promotion changes where the variable
// arguments start; clang warns about va_start after any enumeration all the same.
static_assert(sizeof(CURLoption) == sizeof(int) && sizeof(CURLINFO) == sizeof(int) &&
              sizeof(CURLSHoption) == sizeof(int));
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif

// The value after an option is read as the library reads it: the option's number says
// its type (a long, a pointer, a file offset) and a variadic call must pass it as such.
extern "C" CURLcode(curl_easy_setopt)(CURL* handle, CURLoption option, ...) {
    static const auto real = reinterpret_cast<decltype(&curl_easy_setopt)>(g_curl.symbol("curl_easy_setopt"));
    va_list values;
    va_start(values, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = real(handle, option, va_arg(values, long));
    } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
        result = real(handle, option, va_arg(values, curl_off_t));
    } else {
        // Objects, strings, lists, callbacks and blobs all travel as a pointer.
        result = real(handle, option, va_arg(values, void*));
    }
    va_end(values);
    return result;
}

extern "C" CURLcode(curl_easy_getinfo)(CURL* handle, CURLINFO info, ...) {
    static const auto real = reinterpret_cast<decltype(&curl_easy_getinfo)>(g_curl.symbol("curl_easy_getinfo"));
    va_list values;
    va_start(values, info);
    // Every answer is written through a pointer.
    const CURLcode result = real(handle, info, va_arg(values, void*));
    va_end(values);
    return result;
}

extern "C" CURLSHcode(curl_share_setopt)(CURLSH* share, CURLSHoption option, ...) {
    static const auto real = reinterpret_cast<decltype(&curl_share_setopt)>(g_curl.symbol("curl_share_setopt"));
    va_list values;
    va_start(values, option);
    CURLSHcode result;
    if (option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE) {
        // Which data to share is an int (a promoted curl_lock_data).
        result = real(share, option, va_arg(values, int));
    } else {
        result = real(share, option, va_arg(values, void*));
    }
    va_end(values);
    return result;
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

WREN_FORWARD_TO_LIBRARY(g_curl, CURLcode, curl_global_init, (long flags), (flags))
WREN_FORWARD_TO_LIBRARY(g_curl, void, curl_global_cleanup, (void), ())
WREN_FORWARD_TO_LIBRARY(g_curl, CURL*, curl_easy_init, (void), ())
WREN_FORWARD_TO_LIBRARY(g_curl, void, curl_easy_cleanup, (CURL * handle), (handle))
WREN_FORWARD_TO_LIBRARY(g_curl, CURLcode, curl_easy_perform, (CURL * handle), (handle))
WREN_FORWARD_TO_LIBRARY(g_curl, const char*, curl_easy_strerror, (CURLcode code), (code))
WREN_FORWARD_TO_LIBRARY(g_curl, char*, curl_easy_escape, (CURL * handle, const char* string, int length),
                        (handle, string, length))
WREN_FORWARD_TO_LIBRARY(g_curl, void, curl_free, (void* p), (p))
WREN_FORWARD_TO_LIBRARY(g_curl, struct curl_slist*, curl_slist_append, (struct curl_slist * list, const char* data),
                        (list, data))
WREN_FORWARD_TO_LIBRARY(g_curl, void, curl_slist_free_all, (struct curl_slist * list), (list))
WREN_FORWARD_TO_LIBRARY(g_curl, CURLSH*, curl_share_init, (void), ())
WREN_FORWARD_TO_LIBRARY(g_curl, CURLSHcode, curl_share_cleanup, (CURLSH * share), (share))
WREN_FORWARD_TO_LIBRARY(g_curl, CURLM*, curl_multi_init, (void), ())
WREN_FORWARD_TO_LIBRARY(g_curl, CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi))
WREN_FORWARD_TO_LIBRARY(g_curl, CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* handle), (multi, handle))
WREN_FORWARD_TO_LIBRARY(g_curl, CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* handle), (multi, handle))
WREN_FORWARD_TO_LIBRARY(g_curl, CURLMcode, curl_multi_perform, (CURLM * multi, int* running), (multi, running))
WREN_FORWARD_TO_LIBRARY(g_curl, CURLMcode, curl_multi_poll,
                        (CURLM * multi, struct curl_waitfd extraFds[], unsigned int extraCount, int timeoutMs,
                         int* ready),
                        (multi, extraFds, extraCount, timeoutMs, ready))
WREN_FORWARD_TO_LIBRARY(g_curl, CURLMsg*, curl_multi_info_read, (CURLM * multi, int* queued), (multi, queued))
WREN_FORWARD_TO_LIBRARY(g_curl, curl_mime*, curl_mime_init, (CURL * handle), (handle))
WREN_FORWARD_TO_LIBRARY(g_curl, void, curl_mime_free, (curl_mime * mime), (mime))
WREN_FORWARD_TO_LIBRARY(g_curl, curl_mimepart*, curl_mime_addpart, (curl_mime * mime), (mime))
WREN_FORWARD_TO_LIBRARY(g_curl, CURLcode, curl_mime_name, (curl_mimepart * part, const char* name), (part, name))
WREN_FORWARD_TO_LIBRARY(g_curl, CURLcode, curl_mime_type, (curl_mimepart * part, const char* type), (part, type))
WREN_FORWARD_TO_LIBRARY(g_curl, CURLcode, curl_mime_filedata, (curl_mimepart * part, const char* filename),
                        (part, filename))
WREN_FORWARD_TO_LIBRARY(g_curl, CURLcode, curl_mime_data, (curl_mimepart * part, const char* data, size_t size),
                        (part, data, size))
WREN_FORWARD_TO_LIBRARY(g_curl, CURLU*, curl_url, (void), ())
WREN_FORWARD_TO_LIBRARY(g_curl, void, curl_url_cleanup, (CURLU * url), (url))
WREN_FORWARD_TO_LIBRARY(g_curl, CURLUcode, curl_url_set, (CURLU * url, CURLUPart what, const char* part, unsigned int flags),
                        (url, what, part, flags))
WREN_FORWARD_TO_LIBRARY(g_curl, CURLUcode, curl_url_get, (CURLU * url, CURLUPart what, char** part, unsigned int flags),
                        (url, what, part, flags))
