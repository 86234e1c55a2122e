// The game without the network: once a visit has every file of the game (the second package of assets is
// the last to come, late.js), the page's service worker (sw.js, made by the build) keeps them all, so the next
// start opens and plays offline. Only where the page is a secure context (https, or this machine).
Module.velmiOffline = {
  register: function () {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.error('velmi: the game cannot be kept for playing offline', error);
    });
  },
};
