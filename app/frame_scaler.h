// frame_scaler.h - turns a raw frame of the preview into the picture drawn
// in a slot: converts its planes to RGB at the frame's size, then resizes
// that picture to the slot's display rectangle.
//
// The buffers live as long as the scaler, so that the preview pass, which
// runs every few milliseconds, allocates nothing once the sizes have
// settled: the RGB picture and the resize's scratch buffer serve every slot
// in turn and grow only when a frame needs more, and each slot keeps its
// drawn picture until its display rectangle changes size.
#ifndef TVLO_APP_FRAME_SCALER_H
#define TVLO_APP_FRAME_SCALER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/image.h>

class FrameScaler {
public:
    explicit FrameScaler(int slots);

    // The planes of a width x height frame (planar YUV 4:2:0) as a picture
    // of the target size for the slot; null when the image kit refuses the
    // frame (an odd size) or the sizes, or memory runs short. The picture
    // stays valid until the next call for the same slot.
    const wxImage* Scale(int slot, uint8_t* const planes[3], int width, int height,
                         const wxSize& target);

private:
    // A block of the image kit's allocator that grows to the largest size
    // asked for and is otherwise reused.
    class KitBlock {
    public:
        // At least `bytes` bytes; null when memory runs short.
        uint8_t* Reserve(size_t bytes);

    private:
        struct Free {
            void operator()(uint8_t* p) const;
        };
        std::unique_ptr<uint8_t, Free> m_data;
        size_t m_size = 0;
    };

    KitBlock m_rgb;                  // the frame converted at its own size
    KitBlock m_scratch;              // the resize's scratch buffer
    std::vector<wxImage> m_pictures; // slot i at index i, its display size
};

#endif // TVLO_APP_FRAME_SCALER_H
