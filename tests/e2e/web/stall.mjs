// Stalled clients for the static server's test: opens COUNT connections to
// URL; half send the start of a request and never finish it, half ask for
// FILE and never read the answer. Prints "open N" once all are connected
// and holds them until it is ended.
//   node stall.mjs URL FILE COUNT
import net from 'node:net';

const [url, file, countArg] = process.argv.slice(2);
const { hostname, port } = new URL(url);
const count = Number(countArg);
const sockets = [];
let open = 0;
for (let i = 0; i < count; i++) {
  const socket = net.connect({ host: hostname, port: Number(port) }, () => {
    if (i % 2) {
      socket.pause();
      socket.write(`GET /${file} HTTP/1.1\r\nHost: ${hostname}:${port}\r\n\r\n`);
    } else {
      socket.write(`GET /${file} HTTP/1.1\r\nHost: ${hostname}`);
    }
    if (++open === count) console.log(`open ${open}`);
  });
  socket.on('error', () => {});
  sockets.push(socket);
}
setInterval(() => {}, 1000);
