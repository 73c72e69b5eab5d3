// The player of a history's web page: reads the data block of the page,
// draws the taons with the program's parallel projection on a 2-D canvas
// (black, 2 x 2 squares in the group or parity colours, as the main view),
// plays the snapshots, turns, zooms and pans the view, and shows the exact
// values of a taon on hover. Every text from the history goes into the page
// through textContent, never as markup. Nothing is fetched.
(function () {
  "use strict";
  var started = performance.now();
  var data = JSON.parse(document.getElementById("morvane1-data").textContent);
  var parsed = performance.now();
  var $ = function (id) { return document.getElementById(id); };

  // ---- the data ----
  function bytesOf(b64) {
    var s = atob(b64), n = s.length, out = new Uint8Array(n);
    for (var i = 0; i < n; ++i) out[i] = s.charCodeAt(i);
    return out;
  }
  var nFrames = data.steps.length, slots = data.slots, nSlots = slots.length;
  var pos = new Float64Array(nFrames * nSlots * 3);
  (function () {
    // 24-bit floats (the upper three bytes of a float32) relative to each
    // snapshot's centre (float64).
    var raw = bytesOf(data.pos), centre = new Float64Array(bytesOf(data.centre).buffer);
    var words = new Uint32Array(nFrames * nSlots * 3), f = new Float32Array(words.buffer);
    for (var k = 0, b = 0, n = words.length; k < n; ++k, b += 3)
      words[k] = (raw[b] << 8) | (raw[b + 1] << 16) | (raw[b + 2] << 24);
    for (var frame = 0, at = 0; frame < nFrames; ++frame)
      for (var j = 0; j < nSlots; ++j, at += 3) {
        pos[at] = centre[3 * frame] + f[at];
        pos[at + 1] = centre[3 * frame + 1] + f[at + 1];
        pos[at + 2] = centre[3 * frame + 2] + f[at + 2];
      }
  })();
  var present = bytesOf(data.present), presentBytes = (nSlots + 7) >> 3;
  var exact = data.exact ? bytesOf(data.exact) : new Uint8Array(0);
  var exactIndex = {};
  data.exactFrames.forEach(function (frame, i) { exactIndex[frame] = i; });

  function isPresent(frame, j) { return (present[frame * presentBytes + (j >> 3)] >> (j & 7)) & 1; }

  // ---- exact 80-bit values as 21 significant digits ----
  // The ten bytes of an x87 extended real (little-endian) as the program's
  // 21-digit text ("-1.23456789012345678901e+00"), correctly rounded with
  // halves to even, from the exact value.
  function ext80Text(b, off) {
    var mant = 0n;
    for (var i = 7; i >= 0; --i) mant = (mant << 8n) | BigInt(b[off + i]);
    var se = b[off + 8] | (b[off + 9] << 8), neg = (se & 0x8000) !== 0, e = se & 0x7fff;
    var top = mant >> 63n;
    if (e === 0x7fff) return mant === (1n << 63n) ? (neg ? "-inf" : "inf") : "nan";
    if (e !== 0 && top === 0n) return "nan";  // an unnormal
    var sign = neg ? "-" : "";
    if (mant === 0n) return sign + "0.00000000000000000000e+00";
    var e2 = (e === 0 ? 1 : e) - 16383 - 63;
    var num = mant, den = 1n;
    if (e2 >= 0) num <<= BigInt(e2); else den <<= BigInt(-e2);
    var d = Math.floor((mant.toString(2).length - 1 + e2) * 0.3010299956639812);
    var lo = 10n ** 20n, hi = 10n ** 21n;
    for (;;) {
      var p = 20 - d, N = num, D = den;
      if (p >= 0) N *= 10n ** BigInt(p); else D *= 10n ** BigInt(-p);
      var q = N / D, r = N % D;
      if (2n * r > D || (2n * r === D && (q & 1n) === 1n)) q += 1n;
      if (q >= hi) { d += 1; continue; }
      if (q < lo) { d -= 1; continue; }
      var s = q.toString(), ad = Math.abs(d);
      return sign + s[0] + "." + s.slice(1) + "e" + (d < 0 ? "-" : "+") + (ad < 10 ? "0" : "") + ad;
    }
  }

  // ---- colours: the main view's ----
  var YELLOW = "rgb(255,255,0)", FUCHSIA = "rgb(255,0,255)", AQUA = "rgb(0,255,255)";
  var RED = "rgb(255,0,0)", LIME = "rgb(0,255,0)";
  function groupName(slot) { return slot <= 20 ? "PE" : slot <= 40 ? "PES1" : "PES2"; }
  function colourOf(slot, rovozivu) {
    if (rovozivu) return slot % 2 ? RED : LIME;
    return slot <= 20 ? YELLOW : slot <= 40 ? FUCHSIA : AQUA;
  }
  function rovozivuAt(frame) { return /^Rovozivu/.test(data.switchTexts[data.sw[frame]]); }

  // ---- the view: angles about x, y, z, scale (a model unit is scale/2
  // pixels), pan shifts in pixels ----
  var canvas = $("view"), ctx = canvas.getContext("2d", { alpha: false });
  var cssW = 0, cssH = 0, dpr = 1;
  var view = { teta: 0, psi: 0, phi: 0, scale: 120, shiftX: 0, shiftY: 0 };
  var touched = false;  // the user has moved the view since the last reset
  var m = [1, 0, 0, 0, 1, 0, 0, 0, 1];
  function buildMatrix() {
    var ct = Math.cos(view.teta), st = Math.sin(view.teta), cp = Math.cos(view.psi), sp = Math.sin(view.psi);
    var cf = Math.cos(view.phi), sf = Math.sin(view.phi);
    m = [cp * cf, -cp * sf, sp,
         st * sp * cf + ct * sf, -st * sp * sf + ct * cf, -st * cp,
         -ct * sp * cf + st * sf, ct * sp * sf + st * cf, ct * cp];
  }
  function centreX() { return Math.round(cssW / 2); }
  function centreY() { return Math.round(cssH / 2); }
  // The pixel (CSS pixels) of a model point: u to the right, w down.
  function project(x, y, z) {
    var u = m[0] * x + m[1] * y + m[2] * z, w = m[6] * x + m[7] * y + m[8] * z;
    return [centreX() + u * view.scale / 2 + view.shiftX, centreY() + w * view.scale / 2 + view.shiftY];
  }
  // The camera the page opens with: the one written with it, or fitted to
  // every shown snapshot with a tenth to spare.
  function initialView() {
    var c = data.camera;
    if (c) return { teta: c.teta, psi: c.psi, phi: c.phi, scale: c.scale, shiftX: c.shiftX, shiftY: c.shiftY };
    var x0 = Infinity, x1 = -Infinity, z0 = Infinity, z1 = -Infinity;
    for (var f = 0; f < nFrames; ++f)
      for (var j = 0; j < nSlots; ++j) {
        if (!isPresent(f, j)) continue;
        var k = (f * nSlots + j) * 3, x = pos[k], z = pos[k + 2];
        if (!isFinite(x) || !isFinite(z) || !isFinite(pos[k + 1])) continue;
        if (x < x0) x0 = x; if (x > x1) x1 = x; if (z < z0) z0 = z; if (z > z1) z1 = z;
      }
    var v = { teta: 0, psi: 0, phi: 0, scale: 120, shiftX: 0, shiftY: 0 };
    if (!(x1 >= x0)) return v;
    var sx = x1 - x0, sz = z1 - z0, fx = sx > 0 ? 1.8 * cssW / sx : Infinity, fz = sz > 0 ? 1.8 * cssH / sz : Infinity;
    var s = Math.min(fx, fz);
    if (isFinite(s) && s > 0) v.scale = s;
    v.shiftX = -(x0 + x1) / 2 * v.scale / 2;
    v.shiftY = -(z0 + z1) / 2 * v.scale / 2;
    return v;
  }

  // ---- state of the player ----
  var frame = 0, playing = false, lastTick = 0, carry = 0;
  var opts = { trails: !!data.trails, trailLength: data.trailLength || 200, numbers: false, size: 2 };
  var stats = { drawn: 0, ticks: 0, drawMs: 0, firstDraw: 0, started: started, parsed: parsed, decoded: performance.now() };
  var dirty = true;

  function resize() {
    var box = canvas.parentElement.getBoundingClientRect();
    cssW = Math.max(1, Math.floor(box.width));
    cssH = Math.max(1, Math.floor(box.height));
    dpr = window.devicePixelRatio || 1;
    canvas.width = Math.round(cssW * dpr);
    canvas.height = Math.round(cssH * dpr);
    canvas.style.width = cssW + "px";
    canvas.style.height = cssH + "px";
    if (!touched) view = initialView();
    dirty = true;
  }

  function draw() {
    buildMatrix();
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.fillStyle = "#000";
    ctx.fillRect(0, 0, cssW, cssH);
    var rov = rovozivuAt(frame), j, k, p;
    if (opts.trails && frame > 0) {
      // Each taon's last positions as a line dimmed toward black with age,
      // in eight steps of brightness.
      var first = Math.max(0, frame - opts.trailLength + 1), span = frame - first;
      ctx.lineWidth = 1;
      for (j = 0; j < nSlots; ++j) {
        ctx.strokeStyle = colourOf(slots[j], rov);
        for (var band = 0; band < 8; ++band) {
          var a = Math.floor(first + span * band / 8), b = Math.floor(first + span * (band + 1) / 8);
          if (b <= a) continue;
          ctx.globalAlpha = (band + 1) / 8;
          ctx.beginPath();
          var open = false;
          for (var f = a; f <= b; ++f) {
            k = (f * nSlots + j) * 3;
            if (!isPresent(f, j) || !isFinite(pos[k]) || !isFinite(pos[k + 1]) || !isFinite(pos[k + 2])) { open = false; continue; }
            p = project(pos[k], pos[k + 1], pos[k + 2]);
            if (open) ctx.lineTo(p[0] + 0.5, p[1] + 0.5); else ctx.moveTo(p[0] + 0.5, p[1] + 0.5);
            open = true;
          }
          ctx.stroke();
        }
      }
      ctx.globalAlpha = 1;
    }
    var shown = [];
    for (j = 0; j < nSlots; ++j) {
      if (!isPresent(frame, j)) continue;
      k = (frame * nSlots + j) * 3;
      p = project(pos[k], pos[k + 1], pos[k + 2]);
      if (!isFinite(p[0]) || !isFinite(p[1])) continue;
      var x = Math.round(p[0]), y = Math.round(p[1]);
      ctx.fillStyle = colourOf(slots[j], rov);
      ctx.fillRect(x, y, opts.size, opts.size);
      shown.push([j, x, y]);
    }
    if (opts.numbers) {
      ctx.font = "11px sans-serif";
      ctx.textBaseline = "top";
      shown.forEach(function (s) {
        ctx.fillStyle = colourOf(slots[s[0]], rov);
        ctx.fillText(String(slots[s[0]]), s[1] + opts.size, s[2] + opts.size);
      });
    }
    lastShown = shown;
    stats.drawn += 1;
    if (!stats.firstDraw) stats.firstDraw = performance.now();
    dirty = false;
  }
  var lastShown = [];

  // ---- the texts ----
  function stepText(f) { return "step " + data.steps[f]; }
  function showFrame() {
    var label = $("label");
    if (data.label === 0) label.textContent = "";
    else if (data.label === 1) label.textContent = stepText(frame);
    else label.textContent = stepText(frame) + "   t = " + data.times[frame];
    label.title = "t = " + data.timesExact[frame] + " (step \u00d7 dt)";
    $("readout").textContent = stepText(frame) + " of " + data.steps[0] + "\u2013" + data.steps[nFrames - 1];
    $("time").textContent = "t = " + data.times[frame];
    $("time").title = data.timesExact[frame];
    $("slider").value = String(frame);
    $("slider").setAttribute("aria-valuetext", stepText(frame));
    $("switches").textContent = data.switchTexts[data.sw[frame]];
    var ps = data.paramSets[data.par[frame]], rows = $("params");
    for (var i = 0; i < rows.children.length; ++i) {
      var row = rows.children[i];
      row.children[1].textContent = ps[row.dataset.name];
    }
    $("exactnote").textContent = frame in exactIndex ? "exact values kept for this snapshot"
                                                    : "exact values not kept for this snapshot";
    hideTip();
    dirty = true;
  }
  function go(f) {
    frame = Math.max(0, Math.min(nFrames - 1, f));
    showFrame();
  }
  function setPlaying(on) {
    playing = on && nFrames > 1;
    if (playing && frame >= nFrames - 1) go(0);
    $("play").textContent = playing ? "\u275a\u275a" : "\u25b6";
    $("play").title = playing ? "Pause (space)" : "Play (space)";
    $("play").setAttribute("aria-label", playing ? "Pause" : "Play");
    lastTick = 0;
    carry = 0;
  }

  // ---- hover: the taon under the pointer, exact when kept ----
  var tip = $("tip");
  function hideTip() { tip.hidden = true; }
  function showTip(mx, my) {
    var best = null, bestD = 8 * 8;
    lastShown.forEach(function (s) {
      var dx = mx - (s[1] + opts.size / 2), dy = my - (s[2] + opts.size / 2), d = dx * dx + dy * dy;
      if (d <= bestD) { bestD = d; best = s; }
    });
    if (!best) return hideTip();
    var j = best[0], slot = slots[j], lines = [];
    lines.push("slot " + slot + "   group " + groupName(slot) + "   " + stepText(frame));
    if (frame in exactIndex) {
      var base = (exactIndex[frame] * nSlots + j) * 60, t = [];
      for (var v = 0; v < 6; ++v) t.push(ext80Text(exact, base + 10 * v));
      lines.push("x = " + t[0], "y = " + t[1], "z = " + t[2], "u = " + t[3], "v = " + t[4], "w = " + t[5]);
    } else {
      var k = (frame * nSlots + j) * 3;
      lines.push("x \u2248 " + pos[k].toPrecision(5), "y \u2248 " + pos[k + 1].toPrecision(5),
                 "z \u2248 " + pos[k + 2].toPrecision(5),
                 "(display values; exact values are kept for every " + data.exactEvery + ". snapshot shown)");
    }
    tip.textContent = lines.join("\n");
    tip.hidden = false;
    var box = canvas.parentElement.getBoundingClientRect();
    tip.style.left = Math.min(mx + 12, Math.max(0, box.width - tip.offsetWidth - 4)) + "px";
    tip.style.top = Math.min(my + 12, Math.max(0, box.height - tip.offsetHeight - 4)) + "px";
  }

  // ---- pointer: drag turns (about z and x, as the main view's left
  // button), shift-drag turns about y, right- or ctrl-drag pans, wheel zooms ----
  var drag = null;
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  canvas.addEventListener("pointerdown", function (e) {
    canvas.setPointerCapture(e.pointerId);
    drag = { x: e.clientX, y: e.clientY, pan: e.button === 2 || e.ctrlKey || e.metaKey, yaw: e.shiftKey };
    hideTip();
    e.preventDefault();
  });
  canvas.addEventListener("pointermove", function (e) {
    var r = canvas.getBoundingClientRect();
    if (!drag) { showTip(e.clientX - r.left, e.clientY - r.top); return; }
    var dx = e.clientX - drag.x, dy = e.clientY - drag.y;
    drag.x = e.clientX; drag.y = e.clientY;
    if (drag.pan) { view.shiftX += dx; view.shiftY += dy; }
    else if (drag.yaw) view.psi -= dx * 0.01;
    else { view.phi -= dx * 0.01; view.teta += dy * 0.01; }
    touched = true;
    dirty = true;
  });
  function endDrag(e) { if (drag) { drag = null; canvas.releasePointerCapture(e.pointerId); } }
  canvas.addEventListener("pointerup", endDrag);
  canvas.addEventListener("pointercancel", endDrag);
  canvas.addEventListener("pointerleave", function () { if (!drag) hideTip(); });
  function zoomAt(factor, mx, my) {
    // The point under the pointer stays where it is.
    var cx = centreX() + view.shiftX, cy = centreY() + view.shiftY;
    view.scale *= factor;
    view.shiftX += (mx - cx) * (1 - factor);
    view.shiftY += (my - cy) * (1 - factor);
    touched = true;
    dirty = true;
  }
  canvas.addEventListener("wheel", function (e) {
    var r = canvas.getBoundingClientRect();
    zoomAt(Math.exp(-Math.max(-100, Math.min(100, e.deltaY)) * 0.002), e.clientX - r.left, e.clientY - r.top);
    e.preventDefault();
  }, { passive: false });

  function resetView() {
    touched = false;
    view = initialView();
    dirty = true;
  }

  // ---- controls ----
  $("slider").max = String(nFrames - 1);
  $("slider").addEventListener("input", function () { go(+this.value); });
  $("first").addEventListener("click", function () { go(0); });
  $("last").addEventListener("click", function () { go(nFrames - 1); });
  $("back").addEventListener("click", function () { go(frame - 1); });
  $("forward").addEventListener("click", function () { go(frame + 1); });
  $("play").addEventListener("click", function () { setPlaying(!playing); });
  $("reset").addEventListener("click", resetView);
  $("zoomin").addEventListener("click", function () { zoomAt(1.25, centreX(), centreY()); });
  $("zoomout").addEventListener("click", function () { zoomAt(0.8, centreX(), centreY()); });
  $("trails").checked = opts.trails;
  $("trails").addEventListener("change", function () { opts.trails = this.checked; dirty = true; });
  $("numbers").addEventListener("change", function () { opts.numbers = this.checked; dirty = true; });
  $("size").addEventListener("change", function () { opts.size = +this.value; dirty = true; });
  document.addEventListener("keydown", function (e) {
    var t = e.target && e.target.tagName;
    if (t === "INPUT" && e.target.type !== "range" && e.target.type !== "checkbox") return;
    if (t === "SELECT" || e.altKey || e.ctrlKey || e.metaKey) return;
    var handled = true;
    switch (e.key) {
      case " ": case "Spacebar": setPlaying(!playing); break;
      case "ArrowLeft": case "ArrowDown": go(frame - 1); break;
      case "ArrowRight": case "ArrowUp": go(frame + 1); break;
      case "PageDown": go(frame - 10); break;
      case "PageUp": go(frame + 10); break;
      case "Home": go(0); break;
      case "End": go(nFrames - 1); break;
      case "+": case "=": zoomAt(1.25, centreX(), centreY()); break;
      case "-": zoomAt(0.8, centreX(), centreY()); break;
      case "r": case "R": resetView(); break;
      default: handled = false;
    }
    if (handled) e.preventDefault();
  });

  // ---- the texts of the page ----
  (function () {
    $("title").textContent = data.title;
    document.title = data.title + " \u2013 Morvane1";
    var facts = [["Snapshots shown", nFrames + (nFrames ? " (steps " + data.steps[0] + " to " + data.steps[nFrames - 1] + ")" : "")],
                 ["Slots", data.slotsText], ["History created", data.created], ["Recorded by", data.program],
                 ["Arithmetic", data.math], ["Exact values", data.exactText], ["Positions drawn", data.displayText]];
    var list = $("facts");
    facts.forEach(function (f) {
      if (!f[1]) return;
      var dt = document.createElement("dt"), dd = document.createElement("dd");
      dt.textContent = f[0];
      dd.textContent = f[1];
      list.appendChild(dt);
      list.appendChild(dd);
    });
    if (data.message) { $("message").textContent = data.message; $("message").hidden = false; }
    var rows = $("params");
    ["dt", "A1", "B1", "A2", "B2", "C2", "D2", "A3", "B3", "C3", "D3"].forEach(function (name) {
      var tr = document.createElement("tr"), th = document.createElement("th"), td = document.createElement("td");
      tr.dataset.name = name;
      th.textContent = name;
      tr.appendChild(th);
      tr.appendChild(td);
      rows.appendChild(tr);
    });
  })();

  // ---- the loop ----
  var speed = $("speed");
  function tick(now) {
    if (playing) {
      if (lastTick) {
        carry += (now - lastTick) / 1000 * (+speed.value);
        var n = Math.floor(carry);
        if (n > 0) {
          carry -= n;
          if (frame + n >= nFrames - 1) { go(nFrames - 1); setPlaying(false); }
          else go(frame + n);
        }
      }
      lastTick = now;
    }
    stats.ticks += 1;
    if (dirty) {
      var t0 = performance.now();
      draw();
      stats.drawMs += performance.now() - t0;
    }
    requestAnimationFrame(tick);
  }
  window.addEventListener("resize", resize);
  resize();
  if (nFrames) go(0);
  requestAnimationFrame(tick);

  // For tests and the benchmark: the state of the player, read-only use.
  window.morvane1Player = {
    frames: nFrames, stats: stats, ext80Text: ext80Text,
    frame: function () { return frame; },
    playing: function () { return playing; },
    view: function () { return { teta: view.teta, psi: view.psi, phi: view.phi, scale: view.scale,
                                 shiftX: view.shiftX, shiftY: view.shiftY, centreX: centreX(), centreY: centreY(),
                                 dpr: dpr }; },
    position: function (f, slot) { var j = slots.indexOf(slot), k = (f * nSlots + j) * 3; return [pos[k], pos[k + 1], pos[k + 2]]; }
  };
})();
