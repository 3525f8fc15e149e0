"""Full-text search over the question bank.

Text is cut into terms: runs of Chinese characters into overlapping character
pairs (so a phrase matches wherever its pairs appear, whatever words lie
around them), a lone character into itself, and other words into lower-case
words with a plural "s" taken off. Every field of a question is indexed with
a weight (question, tags, subject, answer), and results are ranked by BM25
over those weighted counts.

A question matches when, for every word of the query, at least
WORD_COVERAGE of that word's terms occur in it: "静夜思的作者" finds
"《静夜思》的作者是谁？" although the query's pair "思的" is not in it.
"""
import difflib
import html
import math
import re
import unicodedata

HAN = "\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff"
TOKEN = re.compile(f"[{HAN}]+|[^\\W{HAN}]+(?:'[^\\W{HAN}]+)*")
FIELD_WEIGHTS = {"question": 3.0, "tags": 2.5, "subject": 2.0, "answer": 1.0}
WORD_COVERAGE = 0.6
STOP_WORDS = {"a", "an", "and", "are", "do", "does", "how", "in", "is", "it", "of", "on", "the", "to", "what",
              "which", "who", "why"}
K1, B = 1.2, 0.5


def normalize(text):
    """Full-width forms, sub- and superscripts and curly apostrophes folded,
    case folded."""
    return unicodedata.normalize("NFKC", text).replace("\u2019", "'").casefold()


def stem(word):
    word = word.removesuffix("'s")
    if len(word) > 4 and word.endswith("ies"):
        return word[:-3] + "y"
    if len(word) > 3 and word.endswith("s") and not word.endswith("ss"):
        return word[:-1]
    return word


def run_terms(run, index):
    """The terms of one token: a Chinese run's pairs (and, when indexing, its
    characters, so that a one-character query finds it), or a stemmed word."""
    if not re.match(f"[{HAN}]", run):
        return [stem(run)]
    if len(run) == 1:
        return [run]
    pairs = [run[i:i + 2] for i in range(len(run) - 1)]
    return pairs + list(run) if index else pairs


def index_terms(text):
    return [term for run in TOKEN.findall(normalize(text)) for term in run_terms(run, True)]


def query_words(query):
    """The query as words, each a list of distinct terms; English filler
    words are left out unless the query has nothing else."""
    words = []
    for chunk in normalize(query).split():
        for run in TOKEN.findall(chunk):
            terms = list(dict.fromkeys(run_terms(run, False)))
            words.append((run, terms))
    content = [terms for run, terms in words if run not in STOP_WORDS]
    return content or [terms for _, terms in words]


class Index:
    def __init__(self, questions, subject_names):
        self.questions = {q["id"]: q for q in questions}
        self.postings = {}  # term -> {question id: weighted count}
        self.lengths = {}
        for q in questions:
            fields = {"question": q["question"], "tags": " ".join(q["tags"]),
                      "subject": subject_names[q["subject"]], "answer": q["answer"]}
            counts, length = {}, 0.0
            for field, text in fields.items():
                for term in index_terms(text):
                    counts[term] = counts.get(term, 0.0) + FIELD_WEIGHTS[field]
                    length += FIELD_WEIGHTS[field]
            for term, count in counts.items():
                self.postings.setdefault(term, {})[q["id"]] = count
            self.lengths[q["id"]] = length
        self.average_length = sum(self.lengths.values()) / max(1, len(self.lengths))
        names = list(subject_names.values()) + [t for q in questions for t in q["tags"]]
        self.names = {normalize(n): n for n in names}  # what a search that found nothing may suggest

    def idf(self, term):
        n, df = len(self.questions), len(self.postings.get(term, ()))
        return math.log(1 + (n - df + 0.5) / (df + 0.5))

    def search(self, query, exclude=(), every_word=True):
        """[(question, matched terms)] best first; ties go to the newer question.
        Without every_word, a question that matches any word of the query counts."""
        words = query_words(query)
        if not words:
            return []
        scores, matched = {}, {}
        for terms in words:
            needed = math.ceil(len(terms) * WORD_COVERAGE)
            hits = {}
            for term in terms:
                for qid in self.postings.get(term, ()):
                    hits.setdefault(qid, []).append(term)
            for qid, found in hits.items():
                if len(found) >= needed:
                    matched.setdefault(qid, []).append(found)
        results = []
        for qid, found_per_word in matched.items():
            if (every_word and len(found_per_word) < len(words)) or qid in exclude:
                continue
            norm = 1 - B + B * self.lengths[qid] / self.average_length
            found = [term for terms in found_per_word for term in terms]
            scores[qid] = sum(self.idf(t) * self.postings[t][qid] * (K1 + 1) / (self.postings[t][qid] + K1 * norm)
                              for t in found)
            results.append((self.questions[qid], found))
        return sorted(results, key=lambda r: (-scores[r[0]["id"]], _newest_first(r[0]["date"])))

    def similar_tags(self, query, count):
        """Subject names and tags spelled like the query or one of its words,
        closest first: "李太白" suggests "李白"."""
        folded = normalize(query)
        found = []
        for word in [folded] + folded.split():
            found += difflib.get_close_matches(word, self.names, count, 0.6)
        return [self.names[n] for n in dict.fromkeys(found)][:count]

    def related(self, question, count):
        """Other questions on the same things, best first: those that match its
        tags or its question, questions of its subject before others."""
        found = self.search(" ".join(question["tags"]) + " " + question["question"], exclude={question["id"]},
                            every_word=False)
        found.sort(key=lambda r: r[0]["subject"] != question["subject"])  # stable: keeps the ranking within
        return [q for q, _ in found[:count]]


def _newest_first(date):
    return tuple(-int(part) for part in date.split("-"))


def hit_spans(text, terms):
    """Where the terms occur in text, as merged (start, end) pairs; empty when
    folding changes the text's length (the positions would not line up)."""
    folded = normalize(text)
    if len(folded) != len(text):
        folded = text.casefold()
        if len(folded) != len(text):
            return []
    spans = []
    for term in set(terms):
        pattern = re.escape(term) if re.match(f"[{HAN}]", term) else r"(?<![^\W_])" + re.escape(term)
        spans += [(m.start(), m.end()) for m in re.finditer(pattern, folded)]
    merged = []
    for start, end in sorted(spans):
        if merged and start <= merged[-1][1]:
            merged[-1] = (merged[-1][0], max(end, merged[-1][1]))
        else:
            merged.append((start, end))
    return merged


def highlight(text, terms, window=None):
    """text as HTML with the terms marked; with a window, only about that many
    characters around the first hit, with ellipses where it was cut."""
    spans = hit_spans(text, terms)
    start, end = 0, len(text)
    if window is not None and len(text) > window:
        first = spans[0][0] if spans else 0
        start = max(0, min(first - window // 3, len(text) - window))
        end = start + window
    out, at = [], start
    for s, e in spans:
        s, e = max(s, start), min(e, end)
        if s >= e:
            continue
        out.append(html.escape(text[at:s]))
        out.append(f"<mark>{html.escape(text[s:e])}</mark>")
        at = e
    out.append(html.escape(text[at:end]))
    return ("…" if start > 0 else "") + "".join(out) + ("…" if end < len(text) else "")
