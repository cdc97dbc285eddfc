// The sound card's output on the audio thread: frames at the card's rate,
// stereo interleaved, arrive from the page and are played at the context's
// rate, linearly interpolated. A dry queue plays silence and waits; a queue
// longer than half a second (the page stalled and then caught up) is cut to
// its newest part. Every few blocks it tells the page how many card frames it
// has played and when, which paces the emulated machine. A new format starts
// a new stream (a run of its own): what was queued is dropped, and the count
// starts again.
'use strict';

const kCapacityFrames = 1 << 17;
const kMaxQueuedSeconds = 0.5;
const kReportEveryBlocks = 4;
const kSilence = 1 / 512;

class CardOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.ring = new Float32Array(kCapacityFrames * 2);
    this.written = 0;   // card frames received
    this.position = 0;  // card frames played, with the fraction between two
    this.step = 1;
    this.maxQueued = Infinity;
    this.blocks = 0;
    this.stream = 0;
    this.nonSilentFrames = 0;
    this.dryFrames = 0;
    this.droppedFrames = 0;
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if (message.rate) {
      this.step = message.rate / sampleRate;
      this.maxQueued = Math.floor(message.rate * kMaxQueuedSeconds);
      this.stream = message.stream;
      this.written = 0;
      this.position = 0;
      return;
    }
    const samples = message.samples;
    const frames = samples.length / 2;
    for (let frame = 0; frame < frames; ++frame) {
      const slot = ((this.written + frame) % kCapacityFrames) * 2;
      this.ring[slot] = samples[frame * 2];
      this.ring[slot + 1] = samples[frame * 2 + 1];
    }
    this.written += frames;
    const queued = this.written - Math.floor(this.position);
    if (queued > this.maxQueued) {
      this.droppedFrames += queued - this.maxQueued;
      this.position = this.written - this.maxQueued;
    }
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    for (let i = 0; i < left.length; ++i) {
      const whole = Math.floor(this.position);
      if (whole + 1 >= this.written) {
        left[i] = right[i] = 0;
        if (this.written > 0) ++this.dryFrames;
        continue;
      }
      const fraction = this.position - whole;
      const a = (whole % kCapacityFrames) * 2;
      const b = ((whole + 1) % kCapacityFrames) * 2;
      left[i] = this.ring[a] + (this.ring[b] - this.ring[a]) * fraction;
      right[i] = this.ring[a + 1] + (this.ring[b + 1] - this.ring[a + 1]) * fraction;
      if (Math.abs(left[i]) > kSilence || Math.abs(right[i]) > kSilence) ++this.nonSilentFrames;
      this.position += this.step;
    }
    if (++this.blocks % kReportEveryBlocks === 0) {
      this.port.postMessage({
        stream: this.stream, played: Math.floor(this.position), time: currentTime,
        nonSilentFrames: this.nonSilentFrames, dryFrames: this.dryFrames,
        droppedFrames: this.droppedFrames,
      });
    }
    return true;
  }
}

registerProcessor('card-output', CardOutput);
