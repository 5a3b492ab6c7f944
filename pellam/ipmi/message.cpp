#include "ipmi/message.h"

namespace pellam::ipmi {

std::vector<std::uint8_t> Request::bytes() const {
    return ByteWriter().u8(netFnLun).u8(command).bytes(data).take();
}

Response exchange(CProto& proto, const Request& request, Settle settle) {
    Response response;
    response.result = proto.sendRequest(request.bytes(), response.bytes, response.length, settle);
    return response;
}

} // namespace pellam::ipmi
