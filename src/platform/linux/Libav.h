#pragma once

// The FFmpeg functions the encoder and the phone's audio use, from libraries
// opened on their first use rather than at start: with the codecs and network
// protocols they bring, they hold some 15 MB that an idle application does
// not need. Only the encoder's and the phone audio's .cpp files include this.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <QString>

#define KESTO_LIBAV_FUNCTIONS(F) \
    F(av_audio_fifo_alloc) \
    F(av_audio_fifo_free) \
    F(av_audio_fifo_read) \
    F(av_audio_fifo_size) \
    F(av_audio_fifo_write) \
    F(av_channel_layout_copy) \
    F(av_channel_layout_default) \
    F(av_channel_layout_uninit) \
    F(av_dict_free) \
    F(av_dict_set) \
    F(av_find_best_stream) \
    F(av_frame_alloc) \
    F(av_frame_free) \
    F(av_frame_get_buffer) \
    F(av_frame_unref) \
    F(av_freep) \
    F(av_interleaved_write_frame) \
    F(av_log_set_level) \
    F(av_packet_alloc) \
    F(av_packet_free) \
    F(av_packet_rescale_ts) \
    F(av_packet_unref) \
    F(av_read_frame) \
    F(av_samples_alloc_array_and_samples) \
    F(av_strerror) \
    F(av_write_trailer) \
    F(avcodec_alloc_context3) \
    F(avcodec_find_encoder_by_name) \
    F(avcodec_free_context) \
    F(avcodec_open2) \
    F(avcodec_parameters_from_context) \
    F(avcodec_parameters_to_context) \
    F(avcodec_receive_frame) \
    F(avcodec_receive_packet) \
    F(avcodec_send_frame) \
    F(avcodec_send_packet) \
    F(avformat_alloc_output_context2) \
    F(avformat_close_input) \
    F(avformat_find_stream_info) \
    F(avformat_free_context) \
    F(avformat_new_stream) \
    F(avformat_open_input) \
    F(avformat_write_header) \
    F(avio_closep) \
    F(avio_flush) \
    F(avio_open) \
    F(swr_alloc_set_opts2) \
    F(swr_convert) \
    F(swr_free) \
    F(swr_get_out_samples) \
    F(swr_init)

struct Libav
{
#define KESTO_LIBAV_MEMBER(name) decltype(&::name) name = nullptr;
    KESTO_LIBAV_FUNCTIONS(KESTO_LIBAV_MEMBER)
#undef KESTO_LIBAV_MEMBER

    // Opens the libraries once (any thread) and returns their functions; null,
    // with the reason in error, when they cannot be opened.
    static const Libav* load(QString* error = nullptr);
    // The functions of libraries load() opened.
    static const Libav& loaded();
};
