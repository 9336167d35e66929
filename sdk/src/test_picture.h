// Moving test pictures for raw frames, planar YUV 4:2:0.
//
// Each channel's picture is colour bars whose order and a coloured band
// whose hue depend on the channel, the input number (channel + 1) in big
// digits, and a white square that travels along the band from frame to frame.
// The still part is drawn once per size; a new frame only erases the square
// at its old place and draws it at the new one, so a frame costs a few
// hundred bytes of drawing instead of the whole picture.
#ifndef TVLO_SDK_TEST_PICTURE_H
#define TVLO_SDK_TEST_PICTURE_H

#include <cstdint>
#include <memory>
#include <vector>

namespace tvlo {

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> yuv; // Y plane, then U, then V; rows without gaps

    Picture(uint32_t w, uint32_t h);
    uint8_t* Y() { return yuv.data(); }
    uint8_t* U() { return yuv.data() + size_t(width) * height; }
    uint8_t* V() { return U() + size_t(width / 2) * (height / 2); }
    const uint8_t* Y() const { return yuv.data(); }
    const uint8_t* U() const { return yuv.data() + size_t(width) * height; }
    const uint8_t* V() const { return U() + size_t(width / 2) * (height / 2); }
};

// The still part of channel `channel`'s picture; width and height even.
std::shared_ptr<const Picture> RenderStill(uint32_t width, uint32_t height, uint32_t channel);

// One frame's pixels: the still picture plus the square of its frame number.
class FrameBuffer {
public:
    explicit FrameBuffer(std::shared_ptr<const Picture> still);
    void ShowFrame(uint64_t frameNumber);
    Picture& Pixels() { return m_pixels; }

private:
    void CopySquareFromStill(uint32_t x, uint32_t y);

    std::shared_ptr<const Picture> m_still;
    Picture m_pixels;
    bool m_squareDrawn = false;
    uint32_t m_squareX = 0;
    uint32_t m_squareY = 0;
};

// The frame buffers of one channel. A buffer the program still holds keeps
// its pixels; a released one is reused for a later frame.
class ChannelPictures {
public:
    explicit ChannelPictures(uint32_t channel)
        : m_channel(channel)
    {}
    std::shared_ptr<FrameBuffer> NextFrame(uint32_t width, uint32_t height, uint64_t frameNumber);

private:
    uint32_t m_channel;
    std::shared_ptr<const Picture> m_still;
    std::vector<std::shared_ptr<FrameBuffer>> m_pool;
};

} // namespace tvlo

#endif
