// Search suggestions: while the visitor types in the search box, the site's
// subjects and tags that contain the typed text are offered below it.
// The terms come from /suggest.js (QLOOKUP_TERMS).
(function () {
  var box = document.getElementById('q');
  var list = document.getElementById('suggest');
  if (!box || !list || typeof QLOOKUP_TERMS === 'undefined') return;

  function escapeHtml(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
  }

  function update() {
    var typed = box.value.replace(/^\s+|\s+$/g, '').toLowerCase();
    var html = '';
    var shown = 0;
    for (var i = 0; typed && i < QLOOKUP_TERMS.length && shown < 6; i++) {
      var term = QLOOKUP_TERMS[i];
      var folded = term.toLowerCase();
      if (folded === typed || folded.indexOf(typed) < 0) continue;
      html += '<a href="/search?q=' + encodeURIComponent(term) + '">' + escapeHtml(term) + '</a>';
      shown++;
    }
    list.innerHTML = html ? '建议：' + html : '';
  }

  box.addEventListener('input', update);
})();
