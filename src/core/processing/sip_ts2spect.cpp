#include "core/processing/sip_ts2spect.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/base/algo.h"
#include "core/base/clog.h"
#include "core/base/ex_file.h"
#include "core/processing/sip_spect2res.h"

namespace {

// GCC 12 at -O2 vectorizes the paired stores of a real and an imaginary part
// and drops their rounding to float on the way; a volatile float keeps it.
double RoundToFloat(double x) {
  volatile float f = float(x);
  return f;
}

// Size and modification time of the file at path, which tell a sample slot
// that the file it holds is still the same.
bool StampOf(const std::string& path, uintmax_t* size, int64_t* mtime) {
  std::error_code ec;
  const std::filesystem::path fs_path = std::filesystem::u8path(path);
  *size = std::filesystem::file_size(fs_path, ec);
  if (ec) return false;
  const auto time = std::filesystem::last_write_time(fs_path, ec);
  if (ec) return false;
  *mtime = int64_t(time.time_since_epoch().count());
  return true;
}

int AllocatedCals(CSpectArray& array) {
  const int64_t block =
      int64_t(array.DoGetBuffChNum()) * int64_t(array.DoGetBuffFreqNum()) * int64_t(array.DoGetBuffHarmNum());
  return block > 0 ? int(array.DoGetItemNum() / block) : 0;
}

// Items of CalcCh into channel ch of array, growing it to seg_num calculations.
void StoreItems(CSpectArray& array, int ch, int harm_num, int seg_num, const std::vector<SpectItem>& items) {
  const int have = AllocatedCals(array);
  if (have < seg_num) array.DoAppendCal(seg_num - have);
  if (AllocatedCals(array) < seg_num) return;
  const int cal_num = int(std::min(size_t(seg_num), items.size() / size_t(harm_num)));
  array.DoSetItemsOf(ch, 0, harm_num, cal_num, items.data());
}

// The refs in [first, end) that name the file of refs[first] (all of them
// when its path is empty: none of those has a file), taken from the open
// ones (and, with wanted, the wanted ones), in order; marks them done.
std::vector<int> SameFile(const std::vector<SmtChRef>& refs, size_t first, size_t end,
                          const std::vector<bool>* wanted, std::vector<bool>* done) {
  std::vector<int> idx;
  for (size_t k = first; k < end; ++k) {
    if ((*done)[k] || (wanted && !(*wanted)[k]) || refs[k].path != refs[first].path) continue;
    (*done)[k] = true;
    idx.push_back(int(k));
  }
  return idx;
}

void AddUnique(std::vector<int>& list, int v) {
  if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
}

}  // namespace

CSipTs2Spect::CSipTs2Spect() = default;
CSipTs2Spect::~CSipTs2Spect() = default;

void CSipTs2Spect::SetParams(int sample_rate, float freq, int harm_num, int wave) {
  m_sample_rate = sample_rate;
  m_freq_value = freq;
  m_harm_num = harm_num;
  m_wave = wave;
}

void CSipTs2Spect::SetAmpCoef(double coef) { m_amp_coef = coef; }

void CSipTs2Spect::ClearDevLists() {
  m_vt_dev_done.clear();
  m_vt_dev_miss.clear();
}

std::vector<int> CSipTs2Spect::GetDevList(bool done) const { return done ? m_vt_dev_done : m_vt_dev_miss; }

bool CSipTs2Spect::CheckSmt(const std::string& path) {
  if (path.empty() || !ex_access(path.c_str())) return false;
  // The samples are read once, when they are transformed.
  m_slot_check.smt.SetSkipSamples(true);
  return LoadSmt(m_slot_check, path) != nullptr;
}

bool CSipTs2Spect::IsSmtMatch(const CFormatSmt& smt) const {
  return smt.m_prm_meas.sample_rate == m_sample_rate && smt.m_prm_meas.harm_num == m_harm_num &&
         algo_is_equal_cp(smt.m_prm_meas.freq_base, m_freq_value, 1e-4);
}

int CSipTs2Spect::GetSamplesPerCycle() const {
  if (!(m_freq_value > 0.0f) || !std::isfinite(m_freq_value) || m_sample_rate <= 0) return 0;
  const double v = double(m_sample_rate) / double(m_freq_value) + 0.5;
  if (v >= double(INT_MAX)) return 0;
  const int n = int(v);
  if (n < 1 || !algo_is_equal_cp(double(n) * double(m_freq_value), double(m_sample_rate), 1e-3)) return 0;
  return n;
}

const CFormatSmt* CSipTs2Spect::LoadSmt(SmtSlot& slot, const std::string& path) {
  uintmax_t size = 0;
  int64_t mtime = 0;
  if (!StampOf(path, &size, &mtime)) {
    CLOG_ERR("smt file %s cannot be opened", path.c_str());
    return nullptr;
  }

  auto holds = [&](const SmtSlot& s) { return s.path == path && s.size == size && s.mtime == mtime; };
  SmtSlot* const data_slots[2] = {&m_slot_u, &m_slot_i};
  if (&slot == &m_slot_check) {
    // A file whose samples are held answers the check itself.
    for (SmtSlot* held : data_slots)
      if (holds(*held) && held->read_ok) return IsSmtMatch(held->smt) ? &held->smt : nullptr;
  } else if (!holds(slot)) {
    SmtSlot& other = &slot == &m_slot_u ? m_slot_i : m_slot_u;
    if (holds(other)) {
      std::swap(slot, other);
      ++m_slot_gen;
    }
  }
  if (!holds(slot)) {
    slot.path = path;
    slot.size = size;
    slot.mtime = mtime;
    slot.read_ok = slot.smt.Read(path);
    // A failed read leaves partial samples that nobody may use.
    if (!slot.read_ok) slot.smt.Clear();
    ++m_slot_gen;
  }
  if (!slot.read_ok) return nullptr;
  if (!IsSmtMatch(slot.smt)) {
    CLOG_WARN("smt file %s was not recorded with %d Hz, %g Hz, %d harmonics", path.c_str(), m_sample_rate,
              double(m_freq_value), m_harm_num);
    return nullptr;
  }
  return &slot.smt;
}

bool CSipTs2Spect::PrepareFft(int len) {
  const int spc = GetSamplesPerCycle();
  if (len < 1 || spc < 1 || m_harm_num < 0 || m_harm_num > SIP_MAX_HARM_NUM) return false;
  bool rebuilt = false;
  if (len != m_fft_len || !m_fft_coeff) {
    m_fft_coeff = fft_alloc(len);
    m_fft_len = m_fft_coeff ? len : 0;
    if (!m_fft_coeff) return false;
    rebuilt = true;
  }
  const int key[4] = {len, spc, m_harm_num, m_wave};
  if (rebuilt || !std::equal(key, key + 4, m_bins_key) || int(m_bins.size()) != m_harm_num) {
    std::copy(key, key + 4, m_bins_key);
    m_bins.assign(size_t(m_harm_num), -1);
    const int64_t periods = len / spc;
    std::vector<int> picked;
    for (int k = 0; k < m_harm_num; ++k) {
      const int64_t bin = periods * int64_t(SipHarmMultiple(m_wave, k));
      // A harmonic above the segment's last bin has no value; reading it
      // would fall outside the transform.
      if (bin > 0 && bin < len) {
        m_bins[size_t(k)] = int(picked.size());
        picked.push_back(int(bin));
      }
    }
    // Only the harmonics' bins are transformed.
    if (!fft_set_bins(m_fft_coeff.get(), picked.data(), int(picked.size()))) return false;
    m_picked = picked;
    m_bin_out.assign(picked.size(), cpx_t{0.0, 0.0});
  }
  return true;
}

bool CSipTs2Spect::CalcSpect(const float* samples, int len, std::vector<SpectItem>* out) {
  if (!samples || !out || !PrepareFft(len)) return false;
  cpx_t* bins = m_bin_out.data();
  if (!fft_real_bins_lanes(m_fft_coeff.get(), &samples, 1, &bins)) return false;
  out->resize(static_cast<size_t>(m_harm_num));
  ItemsOf(bins, len, out->data());
  return true;
}

void CSipTs2Spect::ItemsOf(const cpx_t* bins, int len, SpectItem* out) const {
  const double c = float(m_amp_coef * 2.0 / double(len));
  for (int k = 0; k < m_harm_num; ++k) {
    SpectItem& it = out[k];
    it = SpectItem();
    const int slot = m_bins[size_t(k)];
    if (slot < 0) continue;
    it.re = RoundToFloat(c * bins[slot].re);
    it.im = RoundToFloat(c * bins[slot].im);
    it.m_valid = 1;
  }
}

bool CSipTs2Spect::CurrentFile(const SmtChRef* cur_ref, const CFormatSmt* held, const CFormatSmt** smt_i) {
  *smt_i = nullptr;
  if (!cur_ref) return true;
  const CFormatSmt* smt = held ? held : LoadSmt(m_slot_i, cur_ref->path);
  if (!smt) return false;
  // A current file without samples leaves the voltage without a current.
  if (smt->m_data_rows < 1) return true;
  if (!(smt->m_gain[cur_ref->idx_ch] > 0.0f)) {
    CLOG_ERR("smt file %s: channel %d has gain %g", cur_ref->path.c_str(), cur_ref->idx_ch,
             double(smt->m_gain[cur_ref->idx_ch]));
    return false;
  }
  *smt_i = smt;
  return true;
}

int CSipTs2Spect::CutSegments(int rows, const CFormatSmt* smt_i, const std::string& path, int* seg_num) {
  if (smt_i && smt_i->m_data_rows < rows) rows = smt_i->m_data_rows;
  if (rows < 1) return 0;
  const int spc = GetSamplesPerCycle();
  if (spc < 1) {
    CLOG_ERR("sample rate %d is not a whole multiple of %g Hz", m_sample_rate, double(m_freq_value));
    return 0;
  }
  const int64_t len64 = int64_t(spc) * int64_t(std::max(m_cycle_num, 1));
  if (len64 > rows) return 0;
  const int len = int(len64);
  const int segs = rows / len;
  const int harm_num = m_harm_num;
  // More harmonics than samples per segment cannot all have a bin; such a
  // count comes from a damaged file and would allocate and loop for nothing.
  if (harm_num < 1 || harm_num > SIP_MAX_HARM_NUM || harm_num > len) {
    CLOG_ERR("smt file %s: %d harmonics for segments of %d samples", path.c_str(), harm_num, len);
    return 0;
  }
  if (int64_t(segs) * harm_num > INT_MAX || !PrepareFft(len)) return 0;
  *seg_num = segs;
  return len;
}

int CSipTs2Spect::CalcCh(const SmtChRef& ref, const SmtChRef* cur_ref, std::vector<SpectItem>* out) {
  if (!out) return 0;
  out->clear();
  if (ref.path.empty()) return 0;
  if (ref.idx_ch < 0 || ref.idx_ch >= MAX_CH_NUM || (cur_ref && (cur_ref->idx_ch < 0 || cur_ref->idx_ch >= MAX_CH_NUM))) {
    CLOG_ERR("smt channel %d (current %d) outside the six channels", ref.idx_ch, cur_ref ? cur_ref->idx_ch : 0);
    return 0;
  }
  const CFormatSmt* smt_u = LoadSmt(m_slot_u, ref.path);
  if (!smt_u) return 0;
  if (!(smt_u->m_gain[ref.idx_ch] > 0.0f)) {
    CLOG_ERR("smt file %s: channel %d has gain %g", ref.path.c_str(), ref.idx_ch, double(smt_u->m_gain[ref.idx_ch]));
    return 0;
  }
  const CFormatSmt* smt_i = nullptr;
  // The same file may carry the current: then it is the one already read.
  if (!CurrentFile(cur_ref, cur_ref && cur_ref->path == ref.path ? smt_u : nullptr, &smt_i)) return 0;

  int seg_num = 0;
  const int len = CutSegments(smt_u->m_data_rows, smt_i, ref.path, &seg_num);
  if (len == 0) return 0;
  const int harm_num = m_harm_num;

  const SpectItem* cur_items = nullptr;
  if (smt_i) {
    cur_items = CurrentItems(*smt_i, cur_ref->idx_ch, len);
    if (!cur_items) return 0;
  }
  out->assign(size_t(seg_num) * size_t(harm_num), SpectItem());
  // Segments go through the transform FFT_LANES at a time, each in a lane of
  // its own.
  const float* in_u[FFT_LANES];
  const float* in_i[FFT_LANES];
  cpx_t* bin_u[FFT_LANES];
  LaneBuffers(len, smt_i != nullptr, in_u, in_i, bin_u);

  for (int first = 0; first < seg_num; first += FFT_LANES) {
    const int lanes = std::min(FFT_LANES, seg_num - first);
    uint8_t bad[FFT_LANES];
    for (int l = 0; l < lanes; ++l) {
      const int begin = (first + l) * len;
      // The voltage samples and their over-range test in one pass.
      const int over = smt_u->GetDataOverRange(ref.idx_ch, begin, len, m_buf_u.data() + size_t(l) * size_t(len));
      const bool cur_ok =
          !smt_i || smt_i->GetData(cur_ref->idx_ch, begin, len, m_buf_i.data() + size_t(l) * size_t(len));
      if (over < 0 || !cur_ok) {
        out->clear();
        return 0;
      }
      bad[l] = uint8_t(over);
    }
    fft_real_bins_lanes(m_fft_coeff.get(), in_u, lanes, bin_u);
    StoreLanes(first, lanes, len, bad, in_u, smt_i ? in_i : nullptr, cur_items, m_bin_u.data(), m_spect_u.data(),
               out->data(), 1, size_t(harm_num));
  }
  return seg_num;
}

void CSipTs2Spect::LaneBuffers(int len, bool with_cur, const float** in_u, const float** in_i, cpx_t** bin_u) {
  const size_t lanes_len = size_t(len) * FFT_LANES;
  const size_t bin_num = m_bin_out.size();
  m_buf_u.resize(lanes_len);
  m_bin_u.resize(bin_num * FFT_LANES);
  m_spect_u.resize(size_t(m_harm_num) * FFT_LANES);
  if (with_cur) m_buf_i.resize(lanes_len);
  for (int l = 0; l < FFT_LANES; ++l) {
    in_u[l] = m_buf_u.data() + size_t(l) * size_t(len);
    bin_u[l] = m_bin_u.data() + size_t(l) * bin_num;
    in_i[l] = with_cur ? m_buf_i.data() + size_t(l) * size_t(len) : nullptr;
  }
}

bool CSipTs2Spect::HeldInMemory(const std::string& path) const {
  uintmax_t size = 0;
  int64_t mtime = 0;
  if (!StampOf(path, &size, &mtime)) return false;
  for (const SmtSlot* s : {&m_slot_u, &m_slot_i})
    if (s->read_ok && s->path == path && s->size == size && s->mtime == mtime) return true;
  return false;
}

void CSipTs2Spect::CalcFileChannels(const std::vector<SmtChRef>& refs, const std::vector<int>& idx,
                                    const SmtChRef* cur_ref, CSpectArray& array, std::vector<int>* segs) {
  const size_t n = idx.size();
  segs->assign(n, 0);
  if (n == 0 || refs[size_t(idx[0])].path.empty()) return;
  const std::string path = refs[size_t(idx[0])].path;
  // The checks of CalcCh, channel by channel where they are the channel's.
  std::vector<int> chs(n, -1);
  const bool cur_bad = cur_ref && (cur_ref->idx_ch < 0 || cur_ref->idx_ch >= MAX_CH_NUM);
  for (size_t j = 0; j < n; ++j) {
    const int ch = refs[size_t(idx[j])].idx_ch;
    if (ch < 0 || ch >= MAX_CH_NUM || cur_bad)
      CLOG_ERR("smt channel %d (current %d) outside the six channels", ch, cur_ref ? cur_ref->idx_ch : 0);
    else
      chs[j] = ch;
  }
  if (std::all_of(chs.begin(), chs.end(), [](int c) { return c < 0; })) return;

  CFormatSmt head;
  CSmtRowStream stream;
  if (!stream.Open(path, &head)) return;
  if (!IsSmtMatch(head)) {
    CLOG_WARN("smt file %s was not recorded with %d Hz, %g Hz, %d harmonics", path.c_str(), m_sample_rate,
              double(m_freq_value), m_harm_num);
    return;
  }
  for (int& ch : chs) {
    if (ch >= 0 && !(head.m_gain[ch] > 0.0f)) {
      CLOG_ERR("smt file %s: channel %d has gain %g", path.c_str(), ch, double(head.m_gain[ch]));
      ch = -1;
    }
  }
  if (std::all_of(chs.begin(), chs.end(), [](int c) { return c < 0; })) return;
  const CFormatSmt* smt_i = nullptr;
  if (!CurrentFile(cur_ref, nullptr, &smt_i)) return;

  int seg_num = 0;
  const int len = CutSegments(head.GetFileRows(), smt_i, path, &seg_num);
  if (len == 0) return;
  const int harm_num = m_harm_num;
  const SpectItem* cur_items = nullptr;
  if (smt_i) {
    cur_items = CurrentItems(*smt_i, cur_ref->idx_ch, len);
    if (!cur_items) return;
  }
  // The items go straight into the array's columns, grown as StoreItems
  // grows it; a file that fails on the way leaves the array as it was.
  const int cals_before = AllocatedCals(array);
  if (cals_before < seg_num) array.DoAppendCal(seg_num - cals_before);
  if (AllocatedCals(array) < seg_num) {
    // Nothing can be stored, yet the channels count as transformed.
    for (size_t j = 0; j < n; ++j)
      if (chs[j] >= 0) (*segs)[j] = seg_num;
    return;
  }
  std::vector<SpectItem*> cols(n, nullptr);
  size_t harm_step = 0, cal_step = 0;
  for (size_t j = 0; j < n; ++j)
    if (chs[j] >= 0) cols[j] = array.DoColumnOf(idx[j], 0, &harm_step, &cal_step);
  auto fail = [&]() {
    for (size_t j = 0; j < n; ++j) {
      if (!cols[j]) continue;
      for (int c = 0; c < seg_num; ++c)
        for (int h = 0; h < harm_num; ++h) cols[j][size_t(c) * cal_step + size_t(h) * harm_step] = SpectItem();
    }
    array.DoTruncateCal(cals_before);
    segs->assign(n, 0);
  };
  // Segments [begin, end) with the buffers of one thread, which reads their
  // rows through its own stream: the rows of FFT_LANES segments, channel
  // after channel, small enough to stay in the cache from the read through
  // the transforms of every channel.
  const size_t lanes_len = size_t(len) * FFT_LANES;
  const size_t bin_num = m_bin_out.size();
  auto run = [&](int begin, int end, Lanes& w, CSmtRowStream& rows) {
    w.rows.resize(lanes_len * MAX_CH_NUM);
    w.buf_u.resize(lanes_len);
    if (smt_i) w.buf_i.resize(lanes_len);
    w.bins.resize(bin_num * FFT_LANES);
    w.spect.resize(size_t(harm_num) * FFT_LANES);
    float* raw[MAX_CH_NUM];
    for (int c = 0; c < MAX_CH_NUM; ++c) raw[c] = w.rows.data() + size_t(c) * lanes_len;
    const float* in_u[FFT_LANES];
    const float* in_i[FFT_LANES];
    cpx_t* bin_u[FFT_LANES];
    for (int l = 0; l < FFT_LANES; ++l) {
      in_u[l] = w.buf_u.data() + size_t(l) * size_t(len);
      in_i[l] = smt_i ? w.buf_i.data() + size_t(l) * size_t(len) : nullptr;
      bin_u[l] = w.bins.data() + size_t(l) * bin_num;
    }
    for (int first = begin; first < end; first += FFT_LANES) {
      const int lanes = std::min(FFT_LANES, end - first);
      if (!rows.Next(lanes * len, raw)) {
        CLOG_ERR("smt file %s: rows of segment %d cannot be read", path.c_str(), first + 1);
        return false;
      }
      for (int l = 0; l < lanes && smt_i; ++l)
        if (!smt_i->GetData(cur_ref->idx_ch, (first + l) * len, len, w.buf_i.data() + size_t(l) * size_t(len)))
          return false;
      for (size_t j = 0; j < n; ++j) {
        const int ch = chs[j];
        if (ch < 0 || !cols[j]) continue;
        uint8_t bad[FFT_LANES];
        for (int l = 0; l < lanes; ++l) {
          const float* d[MAX_CH_NUM];
          for (int c = 0; c < MAX_CH_NUM; ++c) d[c] = raw[c] + size_t(l) * size_t(len);
          // The voltage samples and their over-range test in one pass.
          bad[l] = uint8_t(CFormatSmt::ScanRows(d, ch, len, head.m_gain[ch], w.buf_u.data() + size_t(l) * size_t(len)));
        }
        fft_real_bins_lanes(w.cfg, in_u, lanes, bin_u);
        StoreLanes(first, lanes, len, bad, in_u, smt_i ? in_i : nullptr, cur_items, w.bins.data(), w.spect.data(),
                   cols[j], harm_step, cal_step);
      }
    }
    return true;
  };
  // Further threads take equal runs of whole blocks from the end; this one
  // takes the first. Each writes its own segments of the columns.
  const int blocks = (seg_num + FFT_LANES - 1) / FFT_LANES;
  const int threads = int(std::min<unsigned>(m_threads < 1 ? 1u : m_threads, unsigned(blocks)));
  std::vector<int> cut(size_t(threads) + 1, 0);
  for (int k = 0; k <= threads; ++k)
    cut[size_t(k)] = std::min(seg_num, int(int64_t(blocks) * k / threads) * FFT_LANES);
  std::vector<Lanes> work(static_cast<size_t>(threads));
  std::vector<CSmtRowStream> streams(static_cast<size_t>(threads - 1));
  std::vector<char> ok(static_cast<size_t>(threads), 0);
  std::vector<std::thread> others;
  work[0].cfg = m_fft_coeff.get();
  for (int k = 1; k < threads; ++k) {
    Lanes& w = work[size_t(k)];
    w.own = fft_alloc(len);
    w.cfg = w.own.get();
    if (!w.cfg || !fft_set_bins(w.cfg, m_picked.data(), int(m_picked.size()))) continue;
    CSmtRowStream& st = streams[size_t(k - 1)];
    if (!st.OpenLike(stream, int64_t(cut[size_t(k)]) * len)) continue;
    others.emplace_back([&, k, &w = w, &st = st] { ok[size_t(k)] = run(cut[size_t(k)], cut[size_t(k + 1)], w, st); });
  }
  ok[0] = run(cut[0], cut[1], work[0], stream);
  for (std::thread& t : others) t.join();
  if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return fail();
  for (size_t j = 0; j < n; ++j)
    if (chs[j] >= 0) (*segs)[j] = seg_num;
}

void CSipTs2Spect::StoreLanes(int first, int lanes, int len, const uint8_t* bad, const float* const* in_u,
                              const float* const* in_i, const SpectItem* cur_items, const cpx_t* bins,
                              SpectItem* spect, SpectItem* out, size_t harm_step, size_t seg_step) const {
  const int harm_num = m_harm_num;
  const size_t bin_num = m_bin_out.size();
  for (int l = 0; l < lanes; ++l) {
    SpectItem* spect_u = spect + size_t(l) * size_t(harm_num);
    ItemsOf(bins + size_t(l) * bin_num, len, spect_u);
    float weight = 1.0f, coh_ts = 0.0f, coh_sp = 0.0f;
    if (in_i) {
      const SpectItem* spect_i = cur_items + size_t(first + l) * size_t(harm_num);
      coh_ts = std::fabs(algo_corrcoef(in_u[l], in_i[l], len));
      long double cross_re = 0.0L, cross_im = 0.0L, pow_u = 0.0L, pow_i = 0.0L;
      for (int k = 0; k < harm_num; ++k) {
        const SpectItem& a = spect_u[k];
        const SpectItem& b = spect_i[k];
        if (!a.m_valid) continue;
        cross_re += (long double)a.re * b.re + (long double)a.im * b.im;
        cross_im += (long double)a.im * b.re - (long double)a.re * b.im;
        pow_u += (long double)a.re * a.re + (long double)a.im * a.im;
        pow_i += (long double)b.re * b.re + (long double)b.im * b.im;
      }
      coh_sp = std::fabs(float((cross_re * cross_re + cross_im * cross_im) / (pow_u * pow_i)));
      weight = CohWeight(coh_ts);
    }

    SpectItem* dst = out + size_t(first + l) * seg_step;
    for (int k = 0; k < harm_num; ++k) {
      const SpectItem& src = spect_u[k];
      if (!src.m_valid) continue;
      SpectItem& it = dst[size_t(k) * harm_step];
      it.re = src.re;
      it.im = src.im;
      it.m_valid = 1;
      it.bad = bad[l];
      it.weight = weight;
      it.coh_ts = coh_ts;
      it.coh_sp = coh_sp;
    }
  }
}

const SpectItem* CSipTs2Spect::CurrentItems(const CFormatSmt& smt, int ch, int len) {
  CurrentKey key;
  key.smt = &smt;
  key.gen = m_slot_gen;
  key.ch = ch;
  key.len = len;
  key.harm_num = m_harm_num;
  key.wave = m_wave;
  key.spc = GetSamplesPerCycle();
  key.amp_coef = m_amp_coef;
  if (key == m_cur_key) return m_cur_items.data();
  m_cur_key = CurrentKey();
  if (len < 1 || !PrepareFft(len)) return nullptr;
  const int seg_num = smt.m_data_rows / len;
  const size_t bin_num = m_bin_out.size();
  m_cur_items.assign(size_t(seg_num) * size_t(m_harm_num), SpectItem());
  m_buf_i.resize(size_t(len) * FFT_LANES);
  m_bin_i.resize(bin_num * FFT_LANES);
  const float* in[FFT_LANES];
  cpx_t* bins[FFT_LANES];
  for (int l = 0; l < FFT_LANES; ++l) {
    in[l] = m_buf_i.data() + size_t(l) * size_t(len);
    bins[l] = m_bin_i.data() + size_t(l) * bin_num;
  }
  for (int first = 0; first < seg_num; first += FFT_LANES) {
    const int lanes = std::min(FFT_LANES, seg_num - first);
    for (int l = 0; l < lanes; ++l)
      if (!smt.GetData(ch, (first + l) * len, len, m_buf_i.data() + size_t(l) * size_t(len))) return nullptr;
    fft_real_bins_lanes(m_fft_coeff.get(), in, lanes, bins);
    for (int l = 0; l < lanes; ++l)
      ItemsOf(bins[l], len, m_cur_items.data() + size_t(first + l) * size_t(m_harm_num));
  }
  m_cur_key = key;
  return m_cur_items.data();
}


void CSipTs2Spect::CalcChannels(const std::vector<SmtChRef>& refs, const std::vector<int>& idx,
                                const SmtChRef* cur_ref, CSpectArray& array, std::vector<int>* segs) {
  // A file already in memory (the current station's, say) is not read again.
  if (!idx.empty() && !refs[size_t(idx[0])].path.empty() && !HeldInMemory(refs[size_t(idx[0])].path)) {
    CalcFileChannels(refs, idx, cur_ref, array, segs);
    return;
  }
  segs->assign(idx.size(), 0);
  std::vector<SpectItem> items;
  for (size_t j = 0; j < idx.size(); ++j) {
    (*segs)[j] = CalcCh(refs[size_t(idx[j])], cur_ref, &items);
    if ((*segs)[j] > 0) StoreItems(array, idx[j], m_harm_num, (*segs)[j], items);
  }
}

void CSipTs2Spect::CalcArray(const std::vector<SmtChRef>& refs, const SmtChRef* cur_ref, CSpectArray& array) {
  array.DoInit(int(refs.size()), 1, m_harm_num, 0, -1, 2);
  std::vector<bool> done(refs.size(), false);
  std::vector<int> segs;
  for (size_t i = 0; i < refs.size(); ++i)
    if (!done[i]) CalcChannels(refs, SameFile(refs, i, refs.size(), nullptr, &done), cur_ref, array, &segs);
}

void CSipTs2Spect::CalcArrayForRes(const std::vector<SmtChRef>& refs, const SmtChRef* cur_ref, CResultSip& result,
                                   CSpectArray& old_array, CSpectArray& new_array, bool track) {
  ClearDevLists();
  const int ref_num = int(refs.size());
  new_array.DoInit(ref_num, 1, m_harm_num, 0, -1, 2);
  const int ch_num = std::min(result.GetChNum(), ref_num);
  std::vector<bool> electric(size_t(ch_num), false), done(size_t(ch_num), false);
  for (int i = 0; i < ch_num; ++i) electric[size_t(i)] = result.GetChInfo(i).ch_type == SIP_CH_ELECTRIC;
  // Channels of one file are transformed together, into their columns of
  // new_array, when the first of them comes; each is counted in its turn.
  std::vector<int> seg_of(size_t(ch_num), 0);
  std::vector<int> segs;
  for (int i = 0; i < ch_num; ++i) {
    const ChInfo info = result.GetChInfo(i);
    if (info.ch_type != SIP_CH_ELECTRIC) continue;
    if (!done[size_t(i)]) {
      const std::vector<int> idx = SameFile(refs, size_t(i), size_t(ch_num), &electric, &done);
      CalcChannels(refs, idx, cur_ref, new_array, &segs);
      for (size_t j = 0; j < idx.size(); ++j) seg_of[size_t(idx[j])] = segs[j];
    }
    const int seg_num = seg_of[size_t(i)];
    if (track) AddUnique(seg_num == 0 ? m_vt_dev_miss : m_vt_dev_done, info.idx_dev);
    if (seg_num > 0) continue;
    // No time series: the channel keeps the spectra stored in the file, as
    // far as the old array has this channel and these harmonics.
    if (i >= old_array.DoGetBuffChNum() || old_array.DoGetBuffFreqNum() < 1) continue;
    const int old_cals = old_array.DoGetCalNum();
    // The kept spectra take the new array's shape; a stored array much smaller
    // than that shape (a damaged file) must not make it grow without bound.
    const int64_t grow = int64_t(ref_num) * m_harm_num * old_cals;
    if (grow > std::max<int64_t>(int64_t(old_array.DoGetItemNum()) * 16, int64_t(1) << 20)) {
      CLOG_ERR("stored spectra of %d calculations cannot be kept in %d channels of %d harmonics", old_cals,
               ref_num, m_harm_num);
      continue;
    }
    const int have = AllocatedCals(new_array);
    if (have < old_cals) new_array.DoAppendCal(old_cals - have);
    if (AllocatedCals(new_array) < old_cals) continue;
    const int harm_num = std::min(old_array.DoGetBuffHarmNum(), m_harm_num);
    for (int c = 0; c < old_cals; ++c)
      for (int h = 0; h < harm_num; ++h) new_array.DoSetItemOf(i, 0, h, c, old_array.DoGetItemOf(i, 0, h, c));
  }
}
