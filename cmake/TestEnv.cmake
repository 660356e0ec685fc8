# What every test program runs with: sanitizer settings, SDL and OpenAL drivers that
# need no device, and folders inside the build tree.
set(SKYFORT_TEST_ENV
  # intercept_tls_get_addr=0: the sanitizer runtime's record of the thread-local blocks
  # of libraries loaded at run time (Mesa's) can hold a range that is no address at
  # all, and the leak checker then crashed at exit after every test had passed. Our own
  # thread-locals are linked in and still searched.
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp:halt_on_error=1"
  "SDL_VIDEODRIVER=offscreen"
  "SDL_AUDIODRIVER=dummy"
  "ALSOFT_DRIVERS=null"
  # Mesa's software rasteriser draws on the calling thread: fewer threads to stop for
  # the leak checker, and the same pixels.
  "LP_NUM_THREADS=0"
  # Keep the tests' default writable and caches folders inside the build tree.
  "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
  "XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-home/cache")

