// The built page served to the browser tests: a static server for the site's folder on the
// loopback address, on a port of the system's choosing.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

// The listening server and the site's address ("http://127.0.0.1:PORT/").
export async function serveSite(site) {
  const server = http.createServer((req, res) => {
    let file = path.join(site, path.normalize(decodeURIComponent(new URL(req.url, "http://h").pathname)));
    if (file.endsWith(path.sep)) file += "index.html";
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
      res.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}
