// Once the game runs, the service worker (sw.js) is installed, which keeps
// the site's files so that the next start needs no network. Installing it
// after the start leaves the network to the game's own files first.
(function () {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  document.addEventListener('vale6-started', function () {
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      // Only starting offline is lost; the game plays on.
      console.warn('The files for playing offline could not be kept: ' + error.message);
    });
  }, { once: true });
})();
