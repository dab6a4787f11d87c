#include "client_frames.h"

#include <algorithm>

namespace stellpult {

bool ClientFrameCheck::Feed(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size() && !unmasked_; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        switch (part_) {
            case Part::Opcode:
                part_ = Part::Length;
                break;
            case Part::Length: {
                if ((byte & 0x80) == 0) {
                    unmasked_ = true;
                    break;
                }
                const unsigned length = byte & 0x7F;
                payload_ = length < 126 ? length : 0;
                left_ = length == 126 ? 2 : length == 127 ? 8 : 4;
                part_ = length < 126 ? Part::Mask : Part::ExtendedLength;
                break;
            }
            case Part::ExtendedLength:
                payload_ = (payload_ << 8) | byte;
                if (--left_ == 0) {
                    left_ = 4;
                    part_ = Part::Mask;
                }
                break;
            case Part::Mask:
                if (--left_ == 0) part_ = payload_ > 0 ? Part::Payload : Part::Opcode;
                break;
            case Part::Payload: {
                // The payload itself does not matter: skipped whole.
                const auto skip = std::min<quint64>(payload_, static_cast<quint64>(bytes.size() - i));
                payload_ -= skip;
                i += static_cast<qsizetype>(skip) - 1;
                if (payload_ == 0) part_ = Part::Opcode;
                break;
            }
        }
    }
    return !unmasked_;
}

}  // namespace stellpult
