// libjpeg's errors as a jump back to the decoding function, and its warnings
// unsaid: the pictures read come from outside, and their readers report a
// failure in their own words. Header-only; any thread.
#pragma once

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;

    // Makes this the decompressor's error handler; the caller then sets its
    // jump with setjmp(jump) before any other libjpeg call.
    void Install(jpeg_decompress_struct& info)
    {
        info.err = jpeg_std_error(&manager);
        manager.error_exit = [](j_common_ptr failed) {
            std::longjmp(reinterpret_cast<JpegFailure*>(failed->err)->jump, 1);
        };
        manager.emit_message = [](j_common_ptr, int) {};
    }
};
