/*
 * Draws the per-channel test pictures and hands out frame buffers that show them moving.
 * RenderStill paints the bars, the band and the input number once into a shared read-only Picture,
 * using FillRect, which clips to the picture, as its only primitive. Each FrameBuffer starts as a
 * copy of that still; ShowFrame first copies the still back over the square's previous spot, then
 * paints the square at the spot for the new frame number. ChannelPictures::NextFrame renders a new
 * still whenever the size changes and reuses any pooled buffer that nobody else holds.
 */
#include "test_picture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tvlo {
namespace {

struct Yuv {
    uint8_t y, u, v;
};

// 75 % colour bars: white, yellow, cyan, green, magenta, red, blue, black.
const Yuv BARS[8] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
                     {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128}};
// Hue of the lower band, one per group of eight channels.
const Yuv BAND_HUES[4] = {{70, 160, 100}, {70, 100, 160}, {70, 160, 160}, {70, 100, 100}};
const Yuv WHITE = {235, 128, 128};
const Yuv BLACK = {16, 128, 128};

// Segments a..g of a seven-segment digit (bit 0 = a).
const uint8_t DIGIT_SEGMENTS[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Clears bit 0 so edges fall on the 2x2 chroma grid; 7 becomes 6.
uint32_t Even(uint32_t v)
{
    return v & ~1u;
}

// Fills a rectangle, clipped to the picture; chroma covers the 2x2 blocks
// the rectangle touches.
void FillRect(Picture& p, int64_t x, int64_t y, int64_t w, int64_t h, Yuv c)
{
    // Clipping: x = -4, w = 10 on a 720-wide picture gives columns 0 to 6.
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(x + w, p.width), y1 = std::min<int64_t>(y + h, p.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (int64_t row = y0; row < y1; ++row)
        std::memset(p.Y() + row * p.width + x0, c.y, size_t(x1 - x0));
    const int64_t cw = p.width / 2;
    // Chroma rows run from y0/2 up to (y1+1)/2, so rows 3 to 5 touch chroma rows 1 and 2; the
    // second bound keeps an odd height inside the plane.
    for (int64_t row = y0 / 2; row < (y1 + 1) / 2 && row < p.height / 2; ++row) {
        int64_t from = x0 / 2, to = std::min<int64_t>((x1 + 1) / 2, cw);
        std::memset(p.U() + row * cw + from, c.u, size_t(to - from));
        std::memset(p.V() + row * cw + from, c.v, size_t(to - from));
    }
}

void DrawDigit(Picture& p, int64_t x, int64_t y, int64_t height, int digit)
{
    // Cell is half as wide as it is tall, strokes at least 2 thick; height 192 gives w 96, t 24,
    // half 96.
    const int64_t w = height / 2, t = std::max<int64_t>(2, height / 8), half = height / 2;
    // The digit must be 0 to 9; DrawNumber only passes characters of std::to_string of an unsigned
    // number.
    const uint8_t s = DIGIT_SEGMENTS[digit];
    if (s & 0x01)
        FillRect(p, x, y, w, t, WHITE); // a
    if (s & 0x02)
        FillRect(p, x + w - t, y, t, half, WHITE); // b
    if (s & 0x04)
        FillRect(p, x + w - t, y + half, t, height - half, WHITE); // c
    if (s & 0x08)
        FillRect(p, x, y + height - t, w, t, WHITE); // d
    if (s & 0x10)
        FillRect(p, x, y + half, t, height - half, WHITE); // e
    if (s & 0x20)
        FillRect(p, x, y, t, half, WHITE); // f
    if (s & 0x40)
        FillRect(p, x, y + half - t / 2, w, t, WHITE); // g
}

// The input number, white on a black box, centred over the bars.
void DrawNumber(Picture& p, uint32_t number, uint32_t barsHeight)
{
    const std::string digits = std::to_string(number);
    // For bars 384 high: digit height 192, width 96, gap 32, margin 24; "12" is 2*128-32 = 224
    // wide, so on a 720-wide picture x = 248 and y = 96.
    const int64_t height = std::max<int64_t>(8, barsHeight / 2);
    const int64_t width = height / 2, gap = height / 6, margin = height / 8;
    const int64_t total = int64_t(digits.size()) * (width + gap) - gap;
    // x or y may go negative when the digits are wider than the picture; FillRect clips them.
    const int64_t x = (int64_t(p.width) - total) / 2, y = (int64_t(barsHeight) - height) / 2;
    FillRect(p, x - margin, y - margin, total + 2 * margin, height + 2 * margin, BLACK);
    for (size_t i = 0; i < digits.size(); ++i)
        DrawDigit(p, x + int64_t(i) * (width + gap), y, height, digits[i] - '0');
}

uint32_t BandTop(uint32_t height)
{
    // Bars take the top two thirds, rounded down to even: 576 gives 384, 480 gives 320.
    return Even(height * 2 / 3);
}
uint32_t SquareSize(uint32_t height)
{
    // Half the band's height, even, at least 2: 576 gives (576-384)/2 = 96.
    return std::max(2u, Even((height - BandTop(height)) / 2));
}

} // namespace

Picture::Picture(uint32_t w, uint32_t h)
    : width(w),
      height(h),
      yuv(size_t(w) * h + 2 * size_t(w / 2) * (h / 2))
{}

std::shared_ptr<const Picture> RenderStill(uint32_t width, uint32_t height, uint32_t channel)
{
    auto picture = std::make_shared<Picture>(width, height);
    const uint32_t bandTop = BandTop(height);
    for (uint32_t bar = 0; bar < 8; ++bar) {
        uint32_t x0 = Even(width * bar / 8), x1 = Even(width * (bar + 1) / 8);
        // Channel c starts the bar sequence at bar c mod 8, so channel 1 begins with yellow.
        FillRect(*picture, x0, 0, x1 - x0, bandTop, BARS[(bar + channel) % 8]);
    }
    // The band hue changes every eight channels and repeats after 32.
    FillRect(*picture, 0, bandTop, width, height - bandTop, BAND_HUES[(channel / 8) % 4]);
    DrawNumber(*picture, channel + 1, bandTop);
    return picture;
}

FrameBuffer::FrameBuffer(std::shared_ptr<const Picture> still)
    : m_still(std::move(still)),
      m_pixels(*m_still)
{}

void FrameBuffer::CopySquareFromStill(uint32_t x, uint32_t y)
{
    const uint32_t size = SquareSize(m_pixels.height), w = m_pixels.width;
    const Picture& still = *m_still;
    for (uint32_t row = y; row < y + size && row < m_pixels.height; ++row)
        std::memcpy(m_pixels.Y() + size_t(row) * w + x, still.Y() + size_t(row) * w + x,
                    std::min(size, w - x));
    const uint32_t cw = w / 2;
    for (uint32_t row = y / 2; row < (y + size) / 2 && row < m_pixels.height / 2; ++row) {
        const size_t at = size_t(row) * cw + x / 2, n = std::min(size / 2, cw - x / 2);
        std::memcpy(m_pixels.U() + at, still.U() + at, n);
        std::memcpy(m_pixels.V() + at, still.V() + at, n);
    }
}

void FrameBuffer::ShowFrame(uint64_t frameNumber)
{
    const uint32_t size = SquareSize(m_pixels.height);
    // Erases the previous square before the position changes; skipped on a buffer's first frame,
    // when its pixels are still the plain still.
    if (m_squareDrawn)
        CopySquareFromStill(m_squareX, m_squareY);
    // When the picture is no wider than the square, travel is 1, so the modulo never divides by
    // zero and x stays 0.
    const uint32_t travel = m_pixels.width > size ? m_pixels.width - size : 1;
    const uint64_t step = std::max(2u, m_pixels.width / 50); // across in about two seconds
    // A 720-wide picture moves 14 pixels a frame over 624 positions; frame 10 puts the square at x
    // 140.
    m_squareX = Even(uint32_t(frameNumber * step % travel));
    const uint32_t bandTop = BandTop(m_pixels.height);
    m_squareY =
        Even(bandTop + (m_pixels.height - bandTop - std::min(size, m_pixels.height - bandTop)) / 2);
    FillRect(m_pixels, m_squareX, m_squareY, size, size, WHITE);
    m_squareDrawn = true;
}

std::shared_ptr<FrameBuffer> ChannelPictures::NextFrame(uint32_t width, uint32_t height,
                                                        uint64_t frameNumber)
{
    if (!m_still || m_still->width != width || m_still->height != height) {
        m_still = RenderStill(width, height, m_channel);
        // A size change also drops pooled buffers, since they copied the old still.
        m_pool.clear(); // buffers still held by frames live on with them
    }
    std::shared_ptr<FrameBuffer> buffer;
    for (const auto& candidate : m_pool)
        if (candidate.use_count() == 1) { // only the pool holds it: released
            buffer = candidate;
            break;
        }
    if (!buffer) {
        buffer = std::make_shared<FrameBuffer>(m_still);
        m_pool.push_back(buffer);
    }
    buffer->ShowFrame(frameNumber);
    return buffer;
}

} // namespace tvlo
