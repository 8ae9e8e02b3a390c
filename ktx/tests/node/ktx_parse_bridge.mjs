// The KTX2 tests' independent reader and writer: ktx-parse under node.
//
//   node ktx_parse_bridge.mjs describe <file.ktx2>
//     prints the container's header fields, each level's byte lengths and the basic data
//     format descriptor as JSON
//   node ktx_parse_bridge.mjs make <texture.json> <out.ktx2>
//     writes a container from a JSON description: the header fields, the descriptor's transfer,
//     bytesPlane0 and samples, and levels as files of their stored bytes (level 0 first)
import { readFileSync, writeFileSync } from 'node:fs';
import { createDefaultContainer, read, write } from 'ktx-parse';

const [command, ...args] = process.argv.slice(2);

if (command === 'describe') {
  const container = read(new Uint8Array(readFileSync(args[0])));
  const dfd = container.dataFormatDescriptor[0];
  const out = {
    vkFormat: container.vkFormat,
    typeSize: container.typeSize,
    pixelWidth: container.pixelWidth,
    pixelHeight: container.pixelHeight,
    pixelDepth: container.pixelDepth,
    layerCount: container.layerCount,
    faceCount: container.faceCount,
    levelCount: container.levelCount,
    supercompressionScheme: container.supercompressionScheme,
    levels: container.levels.map((level) => ({
      byteLength: level.levelData.byteLength,
      uncompressedByteLength: level.uncompressedByteLength,
    })),
    dfd: {
      vendorId: dfd.vendorId,
      descriptorType: dfd.descriptorType,
      versionNumber: dfd.versionNumber,
      colorModel: dfd.colorModel,
      colorPrimaries: dfd.colorPrimaries,
      transferFunction: dfd.transferFunction,
      flags: dfd.flags,
      texelBlockDimension: dfd.texelBlockDimension,
      bytesPlane: dfd.bytesPlane,
      samples: dfd.samples.map((s) => ({
        bitOffset: s.bitOffset,
        bitLength: s.bitLength,
        channelType: s.channelType,
        sampleLower: s.sampleLower >>> 0, // as the file's unsigned 32 bits
        sampleUpper: s.sampleUpper >>> 0,
      })),
    },
  };
  process.stdout.write(JSON.stringify(out));
} else if (command === 'make') {
  const description = JSON.parse(readFileSync(args[0], 'utf8'));
  const container = createDefaultContainer();
  for (const key of ['vkFormat', 'typeSize', 'pixelWidth', 'pixelHeight', 'pixelDepth', 'layerCount', 'faceCount',
    'levelCount', 'supercompressionScheme']) {
    container[key] = description[key];
  }
  const dfd = container.dataFormatDescriptor[0];
  dfd.transferFunction = description.transferFunction;
  dfd.bytesPlane = [description.bytesPlane0, 0, 0, 0, 0, 0, 0, 0];
  dfd.samples = description.samples.map((s) => ({ ...s, samplePosition: [0, 0, 0, 0] }));
  container.levels = description.levels.map((level) => ({
    levelData: new Uint8Array(readFileSync(level.file)),
    uncompressedByteLength: level.uncompressedByteLength,
  }));
  writeFileSync(args[1], write(container));
} else {
  process.stderr.write(`unknown command ${command}\n`);
  process.exit(2);
}
