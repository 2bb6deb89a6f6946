// A stand-in of the map script API for the map page test: the objects and methods the
// page's functions use, strict about their arguments, recording what the page asks for in
// window.standin. Positions are plain degrees: a pixel is 360 / (256 * 2^zoom) degrees
// in both directions from the centre of the map block.
(function () {
  'use strict';

  const record = { maps: [], compatibleAsked: 0, unloads: 0 };
  window.standin = record;

  function need(condition, message) {
    if (!condition) throw new Error('map stand-in: ' + message);
  }
  function isNumber(v) {
    return typeof v === 'number' && Number.isFinite(v);
  }

  function GLatLng(lat, lng) {
    need(isNumber(lat) && isNumber(lng), 'GLatLng takes two numbers, got ' + lat + ', ' + lng);
    this.latDegrees = lat;
    this.lngDegrees = lng;
  }
  GLatLng.prototype.lat = function () { return this.latDegrees; };
  GLatLng.prototype.lng = function () { return this.lngDegrees; };
  // Great-circle distance in metres on a sphere of the mean earth radius.
  GLatLng.prototype.distanceFrom = function (other) {
    need(other instanceof GLatLng, 'distanceFrom takes a GLatLng');
    const r = Math.PI / 180;
    const dLat = (other.latDegrees - this.latDegrees) * r;
    const dLng = (other.lngDegrees - this.lngDegrees) * r;
    const h = Math.sin(dLat / 2) ** 2 +
      Math.cos(this.latDegrees * r) * Math.cos(other.latDegrees * r) * Math.sin(dLng / 2) ** 2;
    return 2 * 6371008.8 * Math.asin(Math.min(1, Math.sqrt(h)));
  };

  function GPoint(x, y) {
    need(isNumber(x) && isNumber(y), 'GPoint takes two numbers');
    this.x = x;
    this.y = y;
  }

  function GSize(width, height) {
    need(isNumber(width) && isNumber(height), 'GSize takes two numbers');
    this.width = width;
    this.height = height;
  }

  function GIcon() {
    this.image = null;
    this.iconSize = null;
    this.iconAnchor = null;
  }

  function GMarker(position, icon) {
    need(position instanceof GLatLng, 'GMarker takes a GLatLng');
    need(icon instanceof GIcon, 'GMarker takes a GIcon');
    this.position = position;
    this.icon = icon;
  }

  function GPolyline(points, color, weight, opacity, options) {
    need(Array.isArray(points) && points.every((p) => p instanceof GLatLng),
      'GPolyline takes an array of GLatLng');
    this.points = points;
    this.color = color;
    this.weight = weight;
    this.opacity = opacity;
    this.options = options;
  }

  function GSmallMapControl() {}
  function GMapTypeControl() {}
  const G_NORMAL_MAP = { name: 'normal' };
  const G_HYBRID_MAP = { name: 'hybrid' };

  function GMap2(container) {
    need(container instanceof HTMLElement, 'GMap2 takes an element');
    this.container = container;
    this.center = null;
    this.zoom = null;
    this.mapType = null;
    this.controls = [];
    this.overlays = [];
    record.maps.push(this);
  }
  GMap2.prototype.setCenter = function (center, zoom) {
    need(center instanceof GLatLng, 'setCenter takes a GLatLng');
    this.center = center;
    if (zoom !== undefined) {
      need(Number.isInteger(zoom), 'the zoom is an integer');
      this.zoom = zoom;
    }
  };
  GMap2.prototype.addControl = function (control) {
    need(control instanceof GSmallMapControl || control instanceof GMapTypeControl,
      'addControl takes a control');
    if (!this.controls.includes(control)) this.controls.push(control);
  };
  GMap2.prototype.removeControl = function (control) {
    this.controls = this.controls.filter((c) => c !== control);
  };
  GMap2.prototype.setMapType = function (type) {
    need(type === G_NORMAL_MAP || type === G_HYBRID_MAP, 'setMapType takes a map type');
    this.mapType = type;
  };
  GMap2.prototype.addOverlay = function (overlay) {
    need(overlay instanceof GMarker || overlay instanceof GPolyline, 'addOverlay takes an overlay');
    if (overlay instanceof GMarker) {
      // Shows the icon, so that the test sees it fetched.
      const img = document.createElement('img');
      img.className = 'standin-marker';
      img.src = overlay.icon.image;
      this.container.appendChild(img);
      overlay.element = img;
    }
    this.overlays.push(overlay);
  };
  GMap2.prototype.clearOverlays = function () {
    for (const overlay of this.overlays) {
      if (overlay.element) overlay.element.remove();
    }
    this.overlays = [];
  };
  GMap2.prototype.fromContainerPixelToLatLng = function (point) {
    need(point instanceof GPoint, 'fromContainerPixelToLatLng takes a GPoint');
    need(this.center !== null && this.zoom !== null, 'the map has no centre yet');
    const degreesPerPixel = 360 / (256 * Math.pow(2, this.zoom));
    return new GLatLng(
      this.center.lat() - (point.y - this.container.clientHeight / 2) * degreesPerPixel,
      this.center.lng() + (point.x - this.container.clientWidth / 2) * degreesPerPixel);
  };

  function GBrowserIsCompatible() {
    record.compatibleAsked += 1;
    return !window.standinIncompatible;
  }

  function GUnload() {
    record.unloads += 1;
  }

  Object.assign(window, {
    GLatLng, GPoint, GSize, GIcon, GMarker, GPolyline, GSmallMapControl, GMapTypeControl,
    G_NORMAL_MAP, G_HYBRID_MAP, GMap2, GBrowserIsCompatible, GUnload,
  });

  // The system browser control makes a named input a global; Chromium does not.
  Object.defineProperty(window, 'output', {
    configurable: true,
    get() { return document.getElementsByName('output')[0]; },
  });
})();
