#include "ipmi/message.h"

namespace pellam::ipmi {

std::vector<std::uint8_t> Request::bytes() const {
    return ByteWriter().u8(netFnLun).u8(command).bytes(data).take();
}

namespace {

// The answer's NetFn is the request's plus one (same LUN), its command the same.
bool answers(const Response& response, const Request& request) {
    return response.length < 2 ||
           (response.bytes[0] == static_cast<std::uint8_t>(request.netFnLun + 4) &&
            response.bytes[1] == request.command);
}

} // namespace

Response exchange(CProto& proto, const Request& request, Settle settle) {
    Response response;
    response.result = proto.sendRequest(request.bytes(), response.bytes, response.length, settle);
    // An answer to some other request is no answer to this one.
    if (response.sent() && !answers(response, request))
        response.result = proto.state().quiet()
                              ? ErrorCode::kAlreadyReported
                              : proto.run().report(ErrorCode::kBmcResponseUnknown);
    return response;
}

} // namespace pellam::ipmi
