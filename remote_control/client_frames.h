// Every frame a client sends must be masked (RFC 6455, 5.1); the WebSocket
// library reads an unmasked one all the same. This follows one connection's
// frames, byte for byte as they arrive, and tells when one comes unmasked.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace stellpult {

class ClientFrameCheck {
public:
    // The next bytes of the connection; false from the first unmasked frame on.
    bool Feed(QByteArrayView bytes);

private:
    enum class Part { Opcode, Length, ExtendedLength, Mask, Payload };
    Part part_ = Part::Opcode;
    int left_ = 0;         // bytes of the extended length or of the mask still to come
    quint64 payload_ = 0;  // payload bytes still to come, or the extended length read so far
    bool unmasked_ = false;
};

}  // namespace stellpult
