// frame_scaler.cpp - the preview's colour conversion and resize, in buffers
// kept from one pass to the next.
#include "frame_scaler.h"

#include "imgkit.h"

// Converts a planar YUV 4:2:0 frame to RGB at its own size in one shared block, then resizes it
// linearly into the slot's own wxImage, using a second shared block as scratch. KitBlock holds
// image-kit memory, freed through imgkit_free, and reallocates only when a request is larger than
// what it holds. Scale returns null for a bad slot or size, a failed allocation or an image-kit
// error.
void FrameScaler::KitBlock::Free::operator()(uint8_t* p) const
{
    imgkit_free(p);
}

uint8_t* FrameScaler::KitBlock::Reserve(size_t bytes)
{
    if (!m_data || bytes > m_size) {
        // After a failed allocation m_size is 0, so the next call tries again.
        m_data.reset(); // the old block goes before the larger one comes
        m_data.reset(static_cast<uint8_t*>(imgkit_malloc(bytes)));
        m_size = m_data ? bytes : 0;
    }
    return m_data.get();
}

FrameScaler::FrameScaler(int slots)
    : m_pictures(size_t(slots))
{}

const wxImage* FrameScaler::Scale(int slot, uint8_t* const planes[3], int width, int height,
                                  const wxSize& target)
{
    if (slot < 0 || size_t(slot) >= m_pictures.size() || width <= 0 || height <= 0)
        return nullptr;
    uint8_t* rgb = m_rgb.Reserve(size_t(width) * size_t(height) * 3);
    if (!rgb ||
        imgkit_yuv420_to_rgb(planes[0], planes[1], planes[2], rgb, width, height) != IMGKIT_OK)
        return nullptr;

    int scratchBytes = 0;
    if (imgkit_resize_buffer_size(width, height, target.x, target.y, &scratchBytes) != IMGKIT_OK)
        return nullptr;
    uint8_t* scratch = m_scratch.Reserve(size_t(scratchBytes));
    wxImage& picture = m_pictures[size_t(slot)];
    // Recreated only when the target size changes; otherwise the old pixels are overwritten in
    // place.
    if (!picture.IsOk() || picture.GetSize() != target)
        picture.Create(target, false);
    if (!scratch || !picture.IsOk())
        return nullptr;
    if (imgkit_resize_linear_rgb(rgb, width, height, width * 3, picture.GetData(), target.x,
                                 target.y, target.x * 3, scratch) != IMGKIT_OK)
        return nullptr;
    return &picture;
}
