// node merge_peer.mjs PEER FILE: reads an M3U file with one of the JavaScript
// parsers (iptv-playlist-parser or @iptv/playlist) and groups entries of equal
// group and name into channels with numbered routes, as merge-m3u does.
// Prints the entry and channel counts.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { parseM3U } from '@iptv/playlist';

const require = createRequire(import.meta.url);
const iptvPlaylistParser = require('iptv-playlist-parser');

const [peer, file] = process.argv.slice(2);
const text = readFileSync(file, 'utf8');

let entries;
if (peer === 'iptv-playlist-parser') {
  entries = iptvPlaylistParser.parse(text).items.map((item) => ({
    id: item.tvg.id, name: item.name, group: item.group.title, logo: item.tvg.logo, url: item.url,
  }));
} else if (peer === '@iptv/playlist') {
  entries = parseM3U(text).channels.map((channel) => ({
    id: channel.tvgId, name: channel.name, group: channel.groupTitle, logo: channel.tvgLogo, url: channel.url,
  }));
} else {
  console.error('usage: node merge_peer.mjs iptv-playlist-parser|@iptv/playlist FILE');
  process.exit(2);
}

// Channels by group in order of first appearance, within a group by name.
const groups = new Map();
for (const entry of entries) {
  const group = entry.group ?? '';
  let channels = groups.get(group);
  if (!channels) groups.set(group, (channels = new Map()));
  let channel = channels.get(entry.name);
  if (!channel) {
    channel = { id: entry.id || entry.name, name: entry.name, group, logo: entry.logo ?? null, routes: [] };
    channels.set(entry.name, channel);
  }
  channel.routes.push({ index: channel.routes.length + 1, url: entry.url });
}
let count = 0;
for (const channels of groups.values()) count += channels.size;
console.log(`${entries.length} entries, ${count} channels`);
