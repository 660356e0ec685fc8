// The sound file library's entry points this program uses, opened at the first call into
// it: it brings every codec it reads (FLAC, Vorbis, Opus, MPEG), which a run that decodes
// no sound before its first frame need not carry from the start.
#include "wren/platform/linux/SharedLibrary.h"

#include <sndfile.h>

namespace {

wren::platform::SharedLibrary g_sndfile("libsndfile.so.1");

}  // namespace

WREN_FORWARD_TO_LIBRARY(g_sndfile, SNDFILE*, sf_open, (const char* path, int mode, SF_INFO* info), (path, mode, info))
WREN_FORWARD_TO_LIBRARY(g_sndfile, SNDFILE*, sf_open_virtual,
                        (SF_VIRTUAL_IO * io, int mode, SF_INFO* info, void* userData), (io, mode, info, userData))
WREN_FORWARD_TO_LIBRARY(g_sndfile, int, sf_close, (SNDFILE * file), (file))
WREN_FORWARD_TO_LIBRARY(g_sndfile, int, sf_command, (SNDFILE * file, int command, void* data, int size),
                        (file, command, data, size))
WREN_FORWARD_TO_LIBRARY(g_sndfile, sf_count_t, sf_seek, (SNDFILE * file, sf_count_t frames, int whence),
                        (file, frames, whence))
WREN_FORWARD_TO_LIBRARY(g_sndfile, sf_count_t, sf_read_raw, (SNDFILE * file, void* data, sf_count_t bytes),
                        (file, data, bytes))
WREN_FORWARD_TO_LIBRARY(g_sndfile, sf_count_t, sf_readf_short, (SNDFILE * file, short* data, sf_count_t frames),
                        (file, data, frames))
WREN_FORWARD_TO_LIBRARY(g_sndfile, sf_count_t, sf_writef_float, (SNDFILE * file, const float* data, sf_count_t frames),
                        (file, data, frames))
WREN_FORWARD_TO_LIBRARY(g_sndfile, sf_count_t, sf_writef_short, (SNDFILE * file, const short* data, sf_count_t frames),
                        (file, data, frames))
WREN_FORWARD_TO_LIBRARY(g_sndfile, sf_count_t, sf_writef_double,
                        (SNDFILE * file, const double* data, sf_count_t frames), (file, data, frames))
