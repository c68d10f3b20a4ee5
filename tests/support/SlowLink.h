// A slow link in front of a local server: a proxy that carries each
// connection's bytes both ways at most bytesPerSecond, with small socket
// buffers on its side, as a thin line to a site would. Header-only.
#pragma once

#include "support/ServerProcess.h"

#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

class SlowLink {
public:
    // Starts the proxy on a free loopback port, in front of the server at
    // targetPort; false when it does not come up.
    // The bytes carried so far (both ways, all connections) are kept in
    // countFile.
    bool Start(int targetPort, int bytesPerSecond, const std::string& countFile)
    {
        countFile_ = countFile;
        return proxy_.Start([=](int port) {
            return std::vector<std::string>{"python3", "-c", kProxy, std::to_string(port), std::to_string(targetPort),
                                            std::to_string(bytesPerSecond), countFile};
        });
    }
    // From now on the link carries nothing more, as a line that stalls.
    void Stall() const { std::ofstream(countFile_ + ".stall").put('1'); }
    // The bytes the link has carried so far.
    long long Carried() const
    {
        std::ifstream in(countFile_);
        long long count = 0;
        in >> count;
        return count;
    }
    int Port() const { return proxy_.Port(); }
    std::string Output() const { return proxy_.Output(); }
    // url with the server's port replaced by the link's.
    std::string Through(const std::string& url, int targetPort) const
    {
        std::string through = url;
        const std::string from = ":" + std::to_string(targetPort) + "/";
        const size_t at = through.find(from);
        if (at != std::string::npos) through.replace(at, from.size(), ":" + std::to_string(Port()) + "/");
        return through;
    }

private:
    std::string countFile_;
    static constexpr const char* kProxy = R"(
import asyncio, socket, sys
import os
listen, target, rate, count_file = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
BUFFER = 16384
STEP = 0.02
carried = 0
def note(length):
    global carried
    carried += length
    with open(count_file + '.new', 'w') as out:
        out.write(str(carried))
    os.replace(count_file + '.new', count_file)
async def pump(reader, writer):
    chunk = max(1, int(rate * STEP))
    try:
        while True:
            while os.path.exists(count_file + '.stall'):
                await asyncio.sleep(STEP)
            data = await reader.read(chunk)
            if not data:
                break
            writer.write(data)
            await writer.drain()
            note(len(data))
            await asyncio.sleep(len(data) / rate)
    except Exception:
        pass
    finally:
        writer.close()
async def handle(client_reader, client_writer):
    upstream = socket.socket()
    upstream.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, BUFFER)
    upstream.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, BUFFER)
    upstream.setblocking(False)
    try:
        await asyncio.get_running_loop().sock_connect(upstream, ('127.0.0.1', target))
        server_reader, server_writer = await asyncio.open_connection(sock=upstream)
    except Exception:
        client_writer.close()
        return
    await asyncio.gather(pump(client_reader, server_writer), pump(server_reader, client_writer))
async def main():
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, BUFFER)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, BUFFER)
    listener.bind(('127.0.0.1', listen))
    listener.listen(64)
    server = await asyncio.start_server(handle, sock=listener)
    async with server:
        await server.serve_forever()
asyncio.run(main())
)";
    ServerProcess proxy_;
};

}  // namespace testsupport
